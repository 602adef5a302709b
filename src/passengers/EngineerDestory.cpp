// Removes pedestrians that walk into its trigger volume.
#include "passengers/EngineerDestory.hpp"

namespace railsite {

void EngineerDestory::onTriggerEnter(rs::Collider& other) {
    if (other.gameObject().compareTag("Public")) other.gameObject().destroy();
}

void EngineerDestory::describe(rs::TypeBuilder<EngineerDestory>&) {}

RAILSITE_SCRIPT(EngineerDestory)

}  // namespace railsite

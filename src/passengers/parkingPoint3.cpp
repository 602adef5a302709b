// A parking bay with a class-wide flag of its own.
#include "passengers/parkingPoint3.hpp"

#include "passengers/player_root.hpp"

namespace railsite {

void parkingPoint3::start() { parkOk = false; }

void parkingPoint3::onTriggerEnter(rs::Collider& other) {
    if (belongsToPlayer(other)) parkOk = true;
}

void parkingPoint3::onTriggerExit(rs::Collider& other) {
    if (belongsToPlayer(other)) parkOk = false;
}

void parkingPoint3::describe(rs::TypeBuilder<parkingPoint3>& t) { t.classField("parkOk", &parkOk); }

RAILSITE_SCRIPT(parkingPoint3)

}  // namespace railsite

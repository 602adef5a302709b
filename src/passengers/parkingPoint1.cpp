// A parking bay with a class-wide flag of its own.
#include "passengers/parkingPoint1.hpp"

#include "passengers/player_root.hpp"

namespace railsite {

void parkingPoint1::start() { parkOk = false; }

void parkingPoint1::onTriggerEnter(rs::Collider& other) {
    if (belongsToPlayer(other)) parkOk = true;
}

void parkingPoint1::onTriggerExit(rs::Collider& other) {
    if (belongsToPlayer(other)) parkOk = false;
}

void parkingPoint1::describe(rs::TypeBuilder<parkingPoint1>& t) { t.classField("parkOk", &parkOk); }

RAILSITE_SCRIPT(parkingPoint1)

}  // namespace railsite

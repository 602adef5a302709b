// A parking bay with a class-wide flag of its own.
#include "passengers/parkingPoint.hpp"

#include "passengers/player_root.hpp"

namespace railsite {

void parkingPoint::start() { parkOk = false; }

void parkingPoint::onTriggerEnter(rs::Collider& other) {
    if (belongsToPlayer(other)) parkOk = true;
}

void parkingPoint::onTriggerExit(rs::Collider& other) {
    if (belongsToPlayer(other)) parkOk = false;
}

void parkingPoint::describe(rs::TypeBuilder<parkingPoint>& t) { t.classField("parkOk", &parkOk); }

RAILSITE_SCRIPT(parkingPoint)

}  // namespace railsite

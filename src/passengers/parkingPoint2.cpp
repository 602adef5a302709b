// A parking bay with a class-wide flag of its own.
#include "passengers/parkingPoint2.hpp"

#include "passengers/player_root.hpp"

namespace railsite {

void parkingPoint2::start() { parkOk = false; }

void parkingPoint2::onTriggerEnter(rs::Collider& other) {
    if (belongsToPlayer(other)) parkOk = true;
}

void parkingPoint2::onTriggerExit(rs::Collider& other) {
    if (belongsToPlayer(other)) parkOk = false;
}

void parkingPoint2::describe(rs::TypeBuilder<parkingPoint2>& t) { t.classField("parkOk", &parkOk); }

RAILSITE_SCRIPT(parkingPoint2)

}  // namespace railsite

// Keeps the two halves of a hydraulic ram pointed at each other.
#include "machines/KinematicT.hpp"

namespace railsite {

void KinematicT::lateUpdate() {
    if (!Stan_1 || !Stan_2) return;
    // Each half keeps its own up direction as the hint, so it does not roll about the ram.
    Stan_1->lookAt(Stan_2->position(), Stan_1->rotation() * rs::Vec3(0, 1, 0));
    Stan_2->lookAt(Stan_1->position(), Stan_2->rotation() * rs::Vec3(0, 1, 0));
}

void KinematicT::describe(rs::TypeBuilder<KinematicT>& t) {
    t.field("Stan_1", &KinematicT::Stan_1);
    t.field("Stan_2", &KinematicT::Stan_2);
}

RAILSITE_SCRIPT(KinematicT)

}  // namespace railsite

// Switches a passenger's animation between walking and standing.
#include "passengers/Passenger.hpp"

#include "engine/animation.hpp"

namespace railsite {

// Both methods fetch the animator from Passenger_obj on each call and write both booleans, so that
// "Walk" and "Idle" end up opposite; start() sets walking, and Stop(), registered by name in
// describe(), sets standing.
void Passenger::start() {
    rs::Animator& walk = Passenger_obj->require<rs::Animator>("animation state machine");
    walk.setBool("Walk", true);
    walk.setBool("Idle", false);
}

void Passenger::Stop() {
    rs::Animator& walk = Passenger_obj->require<rs::Animator>("animation state machine");
    walk.setBool("Walk", false);
    walk.setBool("Idle", true);
}

void Passenger::describe(rs::TypeBuilder<Passenger>& t) {
    t.field("Passenger_obj", &Passenger::Passenger_obj);
    t.method("Stop", &Passenger::Stop);
}

RAILSITE_SCRIPT(Passenger)

}  // namespace railsite

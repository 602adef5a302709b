// Deliveries into the truck body.
#include "missions/StonesByCraneInDumper.hpp"

#include "level/GameManager.hpp"
#include "missions/CraneLoading.hpp"
#include "missions/Crane_Load.hpp"

namespace railsite {

// Each entering object starts its own delivery sequence, which acts only when the object's tag
// matches a load that the crane scripts report as in hand. A delivery moves the load from the
// crane's hand to the truck body by swapping which models are shown, then waits and sets b1 or b2.
// The win is not decided there: update() polls both flags on each frame tick.
void StonesByCraneInDumper::onTriggerEnter(rs::Collider& other) {
    startSequence(deliver(rs::Ref<rs::GameObject>(&other.gameObject())));
}

rs::Sequence StonesByCraneInDumper::deliver(rs::Ref<rs::GameObject> entering) {
    if (entering->compareTag("chapu") && CraneLoading::isLoadInHand) {
        StonesInLoader->setActive(true);
        CraneLoading::_ins.get()->StonesInHand->setActive(false);
        msg->setActive(true);

        // The load has already changed places on screen; the message and the entering object stay
        // for 2 s, and b1 follows 1 s later, so this load counts 3 s after it entered.
        co_await wait(2);
        msg->setActive(false);
        entering->setActive(false);

        co_await wait(1);
        Crane_Load::_ins.get()->Sand2->require<rs::BoxCollider>("box collider").setEnabled(true);
        CraneLoading::isLoadInHand = false;
        b1 = true;
    } else if (entering->compareTag("Only") && Crane_Load::isLoadInHand2) {
        StonesInLoader2->setActive(true);
        Crane_Load::_ins.get()->StonesInHand->setActive(false);
        msg->setActive(true);

        co_await wait(2);
        msg->setActive(false);
        entering->setActive(false);

        co_await wait(1);
        b2 = true;
    }
}

// Both loads in: the win is asked for again on every frame tick from then on.
void StonesByCraneInDumper::update() {
    if (b1 && b2) {
        debugLog("Win");
        GameManager::instance->Win();
    }
}

void StonesByCraneInDumper::describe(rs::TypeBuilder<StonesByCraneInDumper>& t) {
    t.field("StonesInLoader", &StonesByCraneInDumper::StonesInLoader);
    t.field("msg", &StonesByCraneInDumper::msg);
    t.field("StonesInLoader2", &StonesByCraneInDumper::StonesInLoader2);
    t.field("b1", &StonesByCraneInDumper::b1);
    t.field("b2", &StonesByCraneInDumper::b2);
}

RAILSITE_SCRIPT(StonesByCraneInDumper)

}  // namespace railsite

// Picking up the second pile.
#include "missions/Crane_Load.hpp"

#include "machines/CraneSliders.hpp"

namespace railsite {

// Runs the second pick-up with its own tags, stone list and flag, so its state stays separate from
// CraneLoading's. A trigger entry starts pickUp, which ends at once unless the tag fits and crane
// mode is on; otherwise it hides the pile's stones, shows those in the hand and then sets the
// flag.
void Crane_Load::awake() {
    if (!_ins.get()) _ins = self<Crane_Load>();
    isLoadInHand2 = false;
    Stones_obj2.clear();
    for (rs::GameObject* stone : findWithTag("Sand_s")) Stones_obj2.push_back(rs::Ref<rs::GameObject>(stone));
}

void Crane_Load::onTriggerEnter(rs::Collider& other) {
    startSequence(pickUp(rs::Ref<rs::GameObject>(&other.gameObject())));
}

rs::Sequence Crane_Load::pickUp(rs::Ref<rs::GameObject> entering) {
    if (!entering->compareTag("Only") || !CraneSliders::isLoad) co_return;
    debugLog("Okkk");

    co_await wait(0.2f);
    // The hand's stones and the message are switched on inside the loop, so an empty list shows
    // neither.
    for (auto& stone : Stones_obj2) {
        stone->setActive(false);
        StonesInHand->setActive(true);
        msg->setActive(true);
    }

    co_await wait(2);
    msg->setActive(false);
    isLoadInHand2 = true;
    Sand2->require<rs::BoxCollider>("box collider").setEnabled(false);
}

void Crane_Load::describe(rs::TypeBuilder<Crane_Load>& t) {
    t.field("StonesInHand", &Crane_Load::StonesInHand);
    t.field("msg", &Crane_Load::msg);
    t.field("Sand2", &Crane_Load::Sand2);
    t.classField("isLoadInHand2", &isLoadInHand2);
    t.field("Stones_obj2", &Crane_Load::Stones_obj2);
    t.classField("_ins", &_ins);
}

RAILSITE_SCRIPT(Crane_Load)

}  // namespace railsite

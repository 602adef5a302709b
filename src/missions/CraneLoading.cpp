// Picking up the first pile.
#include "missions/CraneLoading.hpp"

#include "machines/CraneSliders.hpp"

namespace railsite {

// Moves a pile into the hand in timed stages. awake gathers the tagged stones, and each trigger
// entry starts its own pickUp, which checks tag and crane mode, swaps the stones and finally
// raises the shared flag. Both checks come before the waits, so leaving the trigger or crane mode
// later does not cancel a pick-up.
void CraneLoading::awake() {
    if (!_ins.get()) _ins = self<CraneLoading>();
    isLoadInHand = false;
    Stones_Obj.clear();
    for (rs::GameObject* stone : findWithTag("Sand")) Stones_Obj.push_back(rs::Ref<rs::GameObject>(stone));
}

void CraneLoading::onTriggerEnter(rs::Collider& other) {
    startSequence(pickUp(rs::Ref<rs::GameObject>(&other.gameObject())));
}

rs::Sequence CraneLoading::pickUp(rs::Ref<rs::GameObject> entering) {
    if (!entering->compareTag("chapu")) co_return;
    debugLog("Okkk");
    if (!CraneSliders::isLoad) co_return;

    co_await wait(0.2f);
    for (auto& stone : Stones_Obj) {
        stone->setActive(false);
        StonesInHand->setActive(true);
        msg->setActive(true);
    }

    co_await wait(2);
    msg->setActive(false);
    // Raised after both waits, 0.2 + 2 = 2.2 seconds from entry, once the message is hidden.
    isLoadInHand = true;
    Sand->require<rs::BoxCollider>("box collider").setEnabled(false);
}

void CraneLoading::describe(rs::TypeBuilder<CraneLoading>& t) {
    t.field("StonesInHand", &CraneLoading::StonesInHand);
    t.field("msg", &CraneLoading::msg);
    t.field("Sand", &CraneLoading::Sand);
    t.classField("isLoadInHand", &isLoadInHand);
    t.classField("_ins", &_ins);
    t.field("Stones_Obj", &CraneLoading::Stones_Obj);
}

RAILSITE_SCRIPT(CraneLoading)

}  // namespace railsite

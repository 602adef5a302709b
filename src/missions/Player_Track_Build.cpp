// The track-carrying worker.
#include "missions/Player_Track_Build.hpp"

#include "level/GamePlay.hpp"

namespace railsite {

void Player_Track_Build::awake() {
    Instance = self<Player_Track_Build>();
    isPick = false;
    isDrop = false;
    isCrouch = false;
    Counter = 0;
}

void Player_Track_Build::Pick_Method() { isPick = true; }

void Player_Track_Build::Drop_Method() { isDrop = true; }

// Every physics tick in a contact starts a new run. While he stands at a pick point the runs
// pile up until the first one hides the point a second later; the later ones repeat its steps.
void Player_Track_Build::onTriggerStay(rs::Collider& other) { startSequence(pickUp(rs::Ref<rs::GameObject>(&other.gameObject()))); }

rs::Sequence Player_Track_Build::pickUp(rs::Ref<rs::GameObject> body) {
    if (body->compareTag("pick") && isPick) {
        arrow->setActive(true);
        isCrouch = true;
        co_await wait(1);
        isCrouch = false;
        body->setActive(false);
        BuilTrigger[Counter]->setActive(true);
        inner_1->setActive(true);
        inner_2->setActive(true);
        pickButton->setActive(false);
        isDrop = false;
    }
    if (body->compareTag("finish")) GamePlay::Instance->LevelComplete();
}

void Player_Track_Build::describe(rs::TypeBuilder<Player_Track_Build>& t) {
    t.field("arrow", &Player_Track_Build::arrow);
    t.field("BuilTrigger", &Player_Track_Build::BuilTrigger);
    t.field("inner_1", &Player_Track_Build::inner_1);
    t.field("inner_2", &Player_Track_Build::inner_2);
    t.field("pickButton", &Player_Track_Build::pickButton);
    t.privateField("Counter", &Player_Track_Build::Counter);
    t.field("isPick", &Player_Track_Build::isPick);
    t.field("isDrop", &Player_Track_Build::isDrop);
    t.field("isCrouch", &Player_Track_Build::isCrouch);
    t.classField("Instance", &Instance);
    t.method("Pick_Method", &Player_Track_Build::Pick_Method);
    t.method("Drop_Method", &Player_Track_Build::Drop_Method);
}

RAILSITE_SCRIPT(Player_Track_Build)

}  // namespace railsite

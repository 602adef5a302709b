// The extended menu's screwing worker.
#include "missions/Player_Mcanic.hpp"

#include "level/GamePlay.hpp"

namespace railsite {

// Works through the screw markers by combining two inputs: contact ticks, which start screwAt
// runs, and the button, which only raises isScrew. A run that finds the flag raised does the timed
// screwing and reveals the next marker, so the order comes from what is shown.
void Player_Mcanic::awake() {
    Instance = self<Player_Mcanic>();
    isCrouch = false;
    isScrew = false;
    ScrewBtn->setActive(false);
}

void Player_Mcanic::ScrewMethod() { isScrew = true; }

// Every physics tick in a contact starts a new run. A press made away from the markers is
// kept and acted on at the first tick inside one.
void Player_Mcanic::onTriggerStay(rs::Collider& other) { startSequence(screwAt(rs::Ref<rs::GameObject>(&other.gameObject()))); }

// The marker is taken as a Ref by value because the run outlives the contact call that started it.
rs::Sequence Player_Mcanic::screwAt(rs::Ref<rs::GameObject> body) {
    if (body->compareTag("buildTrack")) {
        ScrewBtn->setActive(true);
        // Read once per run: a run started before the press only shows the button and ends, and a
        // later tick picks the press up.
        if (isScrew) {
            isCrouch = true;
            // Hidden before the wait, so the marker stops giving contacts during the three
            // seconds.
            body->setActive(false);
            co_await wait(3);
            isCrouch = isScrew = false;
            trig2->setActive(true);
            ScrewBtn->setActive(false);
        }
    }
    if (body->compareTag("buildTrack2")) {
        ScrewBtn->setActive(true);
        if (isScrew) {
            isCrouch = true;
            body->setActive(false);
            co_await wait(3);
            // Clearing isScrew makes the next marker need its own press.
            isCrouch = isScrew = false;
            trig3->setActive(true);
            ScrewBtn->setActive(false);
        }
    }
    if (body->compareTag("buildTrack3")) {
        ScrewBtn->setActive(true);
        if (isScrew) {
            isCrouch = true;
            body->setActive(false);
            co_await wait(3);
            isCrouch = isScrew = false;
            finish->setActive(true);
            ScrewBtn->setActive(false);
        }
    }
    if (body->compareTag("finish")) GamePlay::Instance->LevelComplete();
}

void Player_Mcanic::describe(rs::TypeBuilder<Player_Mcanic>& t) {
    t.field("finish", &Player_Mcanic::finish);
    t.field("trig2", &Player_Mcanic::trig2);
    t.field("trig3", &Player_Mcanic::trig3);
    t.field("ScrewBtn", &Player_Mcanic::ScrewBtn);
    t.field("isCrouch", &Player_Mcanic::isCrouch);
    t.field("isScrew", &Player_Mcanic::isScrew);
    t.classField("Instance", &Instance);
    t.method("ScrewMethod", &Player_Mcanic::ScrewMethod);
}

RAILSITE_SCRIPT(Player_Mcanic)

}  // namespace railsite

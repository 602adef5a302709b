// A scripted scene on timers.
#include "frontend/LiveMenu.hpp"

#include "engine/path_follower.hpp"
#include "engine/rendering.hpp"
#include "level/GamePlay.hpp"

namespace railsite {

// Plays a scene in two timed sequences. Creation starts the first, which reveals the characters
// behind a blank panel and sets them and this object's own animator going. Checking starts the
// second, which ends by completing the level through GamePlay. isComp links the two: raised here,
// dropped by the first Checking.
void LiveMenu::awake() {
    isComp = true;
    startSequence(loadAnim());
}

rs::Sequence LiveMenu::loadAnim() {
    co_await wait(8);
    blankPanel->setActive(true);

    co_await wait(1);
    Chars->setActive(true);

    co_await wait(1);
    // Movement starts 10 s after creation (8 + 1 + 1), in the same step that lifts the blank
    // panel.
    for (int i = 0; i < 3; ++i) Chars->child(i).require<rs::Animator>("animation state machine").setEnabled(true);
    for (int i = 0; i < 3; ++i) Chars->child(i).require<rs::PathFollower>("path follower").setEnabled(true);
    blankPanel->setActive(false);
    gameObject().require<rs::Animator>("animation state machine").setEnabled(true);
}

void LiveMenu::Checking() {
    if (!isComp) return;
    // Dropped before the sequence starts, so a repeated call during its waits cannot complete the
    // level twice.
    isComp = false;
    startSequence(loadObs());
    Officer->setBool("isFoot", true);
}

rs::Sequence LiveMenu::loadObs() {
    co_await wait(1);

    // Three flashes of 0.6 s follow the 1 s wait, so the message appears about 2.8 s after
    // Checking.
    for (int i = 0; i < 3; ++i) {
        obstacle->require<rs::MeshRenderer>("renderer").setColor(rs::Color{1, 0, 0, 1});
        co_await wait(0.3f);
        obstacle->require<rs::MeshRenderer>("renderer").setColor(rs::Color{1, 1, 1, 1});
        co_await wait(0.3f);
    }

    msg->setActive(true);
    co_await wait(4);

    msg->setActive(false);
    GamePlay::Instance->LevelComplete();
}

void LiveMenu::describe(rs::TypeBuilder<LiveMenu>& t) {
    t.field("Chars", &LiveMenu::Chars);
    t.field("blankPanel", &LiveMenu::blankPanel);
    t.field("obstacle", &LiveMenu::obstacle);
    t.field("msg", &LiveMenu::msg);
    t.field("Officer", &LiveMenu::Officer);
    t.privateField("isComp", &LiveMenu::isComp);
    t.method("Checking", &LiveMenu::Checking);
}

RAILSITE_SCRIPT(LiveMenu)

}  // namespace railsite

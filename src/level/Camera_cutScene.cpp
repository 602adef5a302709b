// The intro cutscene of the first level.
#include "level/Camera_cutScene.hpp"

#include "engine/animation.hpp"
#include "engine/path_follower.hpp"
#include "level/GameManager.hpp"

namespace railsite {

// Runs the opening cutscene as one timed coroutine that switches cameras, plays clips by index and
// then hands over to the level controller. start registers this object in _ins unless a live one
// is already there, starts Cam_Processing and plays clip 0. The sequence needs
// GameManager::instance to be set by the time it reaches its last steps. Its waits add up to
// 45.55.
void Camera_cutScene::start() {
    if (!_ins.get().alive()) _ins = self<Camera_cutScene>();
    startSequence(Cam_Processing());
    playClip(0);
    audio().paused = false;
}

// One audio source is shared, so a new clip takes the place of the previous one; n must be a valid
// position in Collect.
void Camera_cutScene::playClip(int n) {
    aud->clip = Collect[n];
    aud->play();
}

rs::Sequence Camera_cutScene::Cam_Processing() {
    co_await wait(2.5f);

    Station_cam->setActive(false);
    C1->setActive(true);
    playClip(1);
    // Looping stays on from here, so clip 1 fills the waits between cuts until the switch-off
    // after clip 2 starts.
    aud->loop = true;
    co_await wait(1);

    Train->require<rs::PathFollower>("path follower").setEnabled(true);
    playClip(1);
    co_await wait(2.5f);

    // From this cut on, the next camera is switched on before the old one goes off, so there is no
    // step with neither active.
    C2->setActive(true);
    C1->setActive(false);
    playClip(1);
    co_await wait(7);

    C1->setActive(true);
    C2->setActive(false);
    playClip(1);
    C1->require<rs::Animator>("animation state machine").setEnabled(false);
    co_await wait(6);

    C3->setActive(true);
    C1->setActive(false);
    playClip(1);
    co_await wait(6);

    C4->setActive(true);
    C3->setActive(false);
    playClip(2);
    aud->loop = false;
    co_await wait(3.5f);

    C3->setActive(true);
    C4->setActive(false);
    playClip(3);
    co_await wait(5);

    C2->setActive(true);
    C3->setActive(false);
    co_await wait(4);

    C2->require<rs::Animator>("animation state machine").setEnabled(true);
    co_await wait(1.5f);

    Stones->setActive(true);
    GameManager::instance->Skip_btn_overall->setActive(false);
    Instruction_Panel->setActive(true);
    textchange->text = "This Bridge is broken so we can't move forward.";
    playClip(4);
    co_await wait(2);

    textchange->text = "";
    co_await wait(0.55f);

    textchange->text = "Oh Its bad, Contact constructor to rebuilt the track as early as possible.";
    playClip(5);
    co_await wait(4);

    // Cutscene_Off brings up the level message first, then the pause button is shown.
    GameManager::instance->Cutscene_Off();
    GameManager::instance->Pause_btn->setActive(true);
}

void Camera_cutScene::describe(rs::TypeBuilder<Camera_cutScene>& t) {
    t.field("C1", &Camera_cutScene::C1);
    t.field("C2", &Camera_cutScene::C2);
    t.field("C3", &Camera_cutScene::C3);
    t.field("C4", &Camera_cutScene::C4);
    t.field("Station_cam", &Camera_cutScene::Station_cam);
    t.field("Instruction_Panel", &Camera_cutScene::Instruction_Panel);
    t.field("Train", &Camera_cutScene::Train);
    t.field("Stones", &Camera_cutScene::Stones);
    t.field("Collect", &Camera_cutScene::Collect);
    t.field("textchange", &Camera_cutScene::textchange);
    t.classField("_ins", &_ins);
    t.field("aud", &Camera_cutScene::aud);
}

RAILSITE_SCRIPT(Camera_cutScene)

}  // namespace railsite

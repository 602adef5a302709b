// The level controller of the gameplay scene.
#include "level/GameManager.hpp"

#include <cmath>
#include <cstdio>

#include "core/game.hpp"
#include "engine/audio.hpp"
#include "engine/services.hpp"
#include "engine/store.hpp"
#include "frontend/Menu.hpp"
#include "level/Camera_cutScene.hpp"

namespace railsite {

namespace {

// The number pattern "0 0": at least two digits, a blank before the last one (3 -> "0 3",
// 100 -> "10 0").
std::string twoPlaces(int v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d", v);
    std::string s = buf;
    // "%02d" yields at least two characters, so size() - 1 is at least 1 and the blank lands
    // between digits: 15 becomes "1 5".
    s.insert(s.size() - 1, " ");
    return s;
}

}  // namespace

void GameManager::start() {
    // Pause, Win and Fail leave the time scale at 0 and the audio paused, and the Restart, Menu
    // and Next commands load a scene without undoing either, so both are reset here.
    setTimeScale(1);
    audio().paused = false;

    // A controller that is still alive keeps its place; only an empty or dead reference is
    // replaced.
    if (!instance.get().alive()) instance = self<GameManager>();

    // The stored number counts from 1 and the index from 0: a stored 1 gives 0 (cutscene), a
    // stored 11 gives 10 (second environment). With no stored value the result is -1, which
    // matches no branch below, so neither cutscene nor message is opened.
    levelnum = store().getInt(keys::kLevelNo, 0) - 1;

    if (levelnum == 0) {
        CutScene->setActive(true);
        CutScene_Skip_Btn->setActive(true);
    } else if (levelnum >= 1 && levelnum <= 9) {
        showIntroMessage();
    } else if (levelnum == 10) {
        showIntroMessage();
        Envir2->setActive(true);
    }

    ads().showTopRightBanner();
    analytics().logEvent("User_ENTERED_GAMEPLAY");
}

// Hides the cutscene and its skip button and shows the level's instruction message.
void GameManager::showIntroMessage() {
    CutScene->setActive(false);
    CutScene_Skip_Btn->setActive(false);
    // Uses the index set in start, so message needs an entry at that position. Cutscene_Off and
    // both skip commands also come through here.
    mes->text = message[levelnum];
    Message->setActive(true);
}

// The level's root is taken from the store again, not from levelnum.
void GameManager::showLevel() { Levels[store().getInt(keys::kLevelNo, 0) - 1]->setActive(true); }

// Each word is compared exactly, including case, and a word that matches nothing has no effect.
// btn is not changed on the way, so at most one block runs per call.
void GameManager::GM_Function(std::string btn) {
    if (btn == "Menu") {
        loadScene(scenes::kMainMenu);
        analytics().logEvent("User_CLICKED_HOME_BTN");
    }
    if (btn == "Pause") {
        Pause_Panel->setActive(true);
        audio().paused = true;
        // Indexes 0 and 8 are the ones where "Got_It" brings up the worker's controls. Pausing
        // swaps them for the machine buttons, and "Resume" makes the opposite swap, so the two
        // conditions must stay the same.
        if (levelnum == 0 || levelnum == 8) {
            debugLog(std::to_string(levelnum));
            charCanvas->setActive(false);
            controlsBtns->setActive(true);
        }
        setTimeScale(0);
        analytics().logEvent("User_CLICKED_PAUSE_BTN");
    }
    if (btn == "Resume") {
        Pause_Panel->setActive(false);
        audio().paused = false;
        if (levelnum == 0 || levelnum == 8) {
            debugLog(std::to_string(levelnum));
            charCanvas->setActive(true);
            controlsBtns->setActive(false);
        }
        setTimeScale(1);
        analytics().logEvent("User_CLICKED_RESUME_BTN");
    }
    if (btn == "Restart") {
        loadScene(scenes::kGamePlay);
        analytics().logEvent("User_CLICKED_RESTART_BTN");
    }
    if (btn == "Next") {
        // The request reaches the menu scene through the store, so it is written and saved before
        // the scene is loaded.
        store().setInt(keys::kIsNext, 1);
        store().save();
        loadScene(scenes::kMainMenu);
        analytics().logEvent("User_CLICKED_NEXT_BTN");
    }
    if (btn == "Skip") {
        showIntroMessage();
        analytics().logEvent("User_CLICKED_SKIP_BTN");
    }
    if (btn == "Skip_CutScene") {
        // Same as "Skip", but it also hides the cutscene's instruction panel, here through this
        // object's own reference, whereas Cutscene_Off goes through the live Camera_cutScene.
        showIntroMessage();
        CutScene_Instruction_Panel->setActive(false);
    }
    if (btn == "Got_It") {
        // The start value is taken before the flag is set, because update does nothing while
        // m_leftTime is not above 0. Repeating the command starts the countdown again from the
        // full length.
        m_leftTime = GetInitialTime();
        m_startTimer = true;
        Pause_btn->setActive(true);

        // The control set depends on the index: 0 and 8 get the worker's canvas and both
        // joysticks, 1 to 7 and 9 get the machine buttons, and 10 leaves its controls to the train
        // sequence.
        if (levelnum == 0) {
            showLevel();
            charCanvas->setActive(true);
            controlsBtns->setActive(false);
            Left_Joy->setActive(true);
            Right_Joy->setActive(true);
            Message->setActive(false);
        } else if ((levelnum >= 1 && levelnum <= 7) || levelnum == 9) {
            Message->setActive(false);
            showLevel();
            charCanvas->setActive(false);
            controlsBtns->setActive(true);
        } else if (levelnum == 8) {
            Message->setActive(false);
            showLevel();
            charCanvas->setActive(true);
            controlsBtns->setActive(false);
            Left_Joy->setActive(true);
            Right_Joy->setActive(true);
        } else if (levelnum == 10) {
            Message->setActive(false);
            showLevel();
            // The countdown is already armed at this point, so the horn phase of the sequence uses
            // up part of the level's time.
            startSequence(loadLevel_11());
        }
    }
}

float GameManager::GetInitialTime() {
    struct Length {
        int minutes, seconds;
    };
    // Minutes and seconds by level index, from 0 to 10. Index 0 gives 3 * 60 + 15 = 195, index 10
    // gives 3 * 60 + 51 = 231. A new level needs its entry at the matching position.
    static constexpr Length kLengths[] = {{3, 15}, {3, 5},  {3, 30}, {3, 2},  {2, 55}, {4, 15},
                                          {3, 30}, {3, 54}, {3, 15}, {3, 51}, {3, 51}};
    // An index outside the table leaves both fields as they are, so the result comes from their
    // current values; update overwrites these same fields while the countdown runs.
    if (levelnum >= 0 && levelnum < static_cast<int>(std::size(kLengths))) {
        m_startingMinutes = kLengths[levelnum].minutes;
        m_seconds = kLengths[levelnum].seconds;
    }
    return static_cast<float>(m_startingMinutes * 60 + m_seconds);
}

// Whole minutes are rounded down: 195 left gives 195 / 60 = 3.25, so 3.
int GameManager::GetLeftMinutes() { return static_cast<int>(std::floor(m_leftTime / 60)); }

// The remainder after whole minutes, rounded down: 195 left gives 15, and 59.9 left gives 59.
int GameManager::GetLeftSeconds() { return static_cast<int>(std::floor(std::fmod(m_leftTime, 60.0f))); }

void GameManager::update() {
    // Placed ahead of the countdown check so that the trains keep following the slider when the
    // timer has not started or has run out.
    if (levelnum == 10) {
        const float speed = TrainSpeed->value;
        train1->setSpeed(speed);
        train2->setSpeed(speed);
        train3->setSpeed(speed);
    }

    // Once the time is used up, this return keeps the notice and the final label from being set
    // again on each frame.
    if (!m_startTimer || !(m_leftTime > 0)) return;
    m_leftTime -= deltaTime();
    m_startingMinutes = GetLeftMinutes();
    m_seconds = GetLeftSeconds();
    // The last step usually goes below zero: 0.01 left minus a frame of 0.02 is -0.01, for which
    // both helpers round down to -1. The computed text is therefore used only above zero, and the
    // other branch writes fixed zeros. The label already reads "0 0 : 0 0" during the last
    // fraction below 1.
    if (m_leftTime > 0) {
        m_timerLabel->text = twoPlaces(m_startingMinutes) + " : " + twoPlaces(m_seconds);
    } else {
        m_timerLabel->text = "0 0 : 0 0";
        m_startTimer = false;
        // The countdown never ends the level; a still "0 0 : 0 0" alone looked like a stuck
        // clock, so the player is told that time is up and that play goes on.
        if (rs::GameObject* notice = TimeUp_Notice.tryGet()) notice->setActive(true);
    }
}

// Runs in two phases around one wait: first the horn with the live camera and no machine buttons,
// then the running sound, the normal camera and the slider. The machine buttons are not brought
// back here.
rs::Sequence GameManager::loadLevel_11() {
    audioHorn->setActive(true);
    controlsBtns->setActive(false);
    train1Cam->setActive(false);
    train1LiveCam->setActive(true);

    co_await wait(7);

    audioHorn->setActive(false);
    audioTrain->setActive(true);
    train1Cam->setActive(true);
    train1LiveCam->setActive(false);
    slider->setActive(true);
    // The trains are enabled only after the horn; update has been passing them the slider's value
    // since before that, so the slider sets their speed from the start.
    train1->setEnabled(true);
    train2->setEnabled(true);
    train3->setEnabled(true);
}

void GameManager::Win() {
    // The number comes from the menu's last choice, not from this controller's index: after
    // choosing 3, the key ends in "4".
    const std::string key = std::string(keys::kLevelUnlocked) + std::to_string(Menu::levelnum + 1);
    // Writes only when the entry is missing or 0, so a level that is already unlocked keeps its
    // stored value.
    if (store().getInt(key, 0) == 0) store().setInt(key, 1);

    Win_Panel->setActive(true);
    charCanvas->setActive(false);
    controlsBtns->setActive(true);
    audio().paused = true;

    if (levelnum == 9) Screw_btn->setActive(false);

    setTimeScale(0);
    analytics().logEvent("LEVEL_COMPLETE_FUNCTION_CALLED");
}

// Ends the level in the same frozen state as Win, but touches no unlock entry and leaves the screw
// button alone.
void GameManager::Fail() {
    Fail_Panel->setActive(true);
    charCanvas->setActive(false);
    controlsBtns->setActive(true);
    audio().paused = true;
    setTimeScale(0);
    analytics().logEvent("LEVEL_FAILED_FUNCTION_CALLED");
}

// Called by the cutscene's sequence when it finishes. It needs a live Camera_cutScene in _ins,
// since the panel is reached through that object.
void GameManager::Cutscene_Off() {
    showIntroMessage();
    Camera_cutScene::_ins->Instruction_Panel->setActive(false);
}

// The strings are separate from the C++ names, so renaming a member does not change the name it is
// registered under.
void GameManager::describe(rs::TypeBuilder<GameManager>& t) {
    t.field("Levels", &GameManager::Levels);
    t.classField("instance", &instance);
    t.field("levelnum", &GameManager::levelnum);
    t.field("CutScene", &GameManager::CutScene);
    t.field("CutScene_Skip_Btn", &GameManager::CutScene_Skip_Btn);
    t.field("CutScene_Instruction_Panel", &GameManager::CutScene_Instruction_Panel);
    t.field("Win_Panel", &GameManager::Win_Panel);
    t.field("Message", &GameManager::Message);
    t.field("Drill_Controll", &GameManager::Drill_Controll);
    t.field("Mixer_Btn", &GameManager::Mixer_Btn);
    t.field("Envir2", &GameManager::Envir2);
    t.field("Pause_Panel", &GameManager::Pause_Panel);
    t.field("Fail_Panel", &GameManager::Fail_Panel);
    t.field("Skip_btn_overall", &GameManager::Skip_btn_overall);
    t.field("Pause_btn", &GameManager::Pause_btn);
    t.field("charCanvas", &GameManager::charCanvas);
    t.field("controlsBtns", &GameManager::controlsBtns);
    t.field("Left_Joy", &GameManager::Left_Joy);
    t.field("Right_Joy", &GameManager::Right_Joy);
    t.field("Screw_btn", &GameManager::Screw_btn);
    t.field("Drill_Controll_F_icon", &GameManager::Drill_Controll_F_icon);
    t.field("Mixer_Btn_Icon", &GameManager::Mixer_Btn_Icon);
    t.field("message", &GameManager::message);
    t.field("mes", &GameManager::mes);
    t.field("train1", &GameManager::train1);
    t.field("train2", &GameManager::train2);
    t.field("train3", &GameManager::train3);
    t.field("TrainSpeed", &GameManager::TrainSpeed);
    t.field("audioHorn", &GameManager::audioHorn);
    t.field("audioTrain", &GameManager::audioTrain);
    t.field("train1Cam", &GameManager::train1Cam);
    t.field("train1LiveCam", &GameManager::train1LiveCam);
    t.field("slider", &GameManager::slider);
    t.field("m_timerLabel", &GameManager::m_timerLabel);
    t.field("TimeUp_Notice", &GameManager::TimeUp_Notice);
    t.privateField("m_startingMinutes", &GameManager::m_startingMinutes);
    t.privateField("m_seconds", &GameManager::m_seconds);
    t.privateField("m_leftTime", &GameManager::m_leftTime);
    t.privateField("m_startTimer", &GameManager::m_startTimer);
    t.method("GM_Function", &GameManager::GM_Function);
    t.method("Win", &GameManager::Win);
    t.method("Fail", &GameManager::Fail);
    t.method("Cutscene_Off", &GameManager::Cutscene_Off);
}

RAILSITE_SCRIPT(GameManager)

}  // namespace railsite

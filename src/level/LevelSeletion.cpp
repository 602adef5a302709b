// Scene-variant level setup of the extended menu's levels.
#include "level/LevelSeletion.hpp"

#include "frontend/MainMenu.hpp"
#include "level/Camera_cutScene.hpp"
#include "level/WriteText.hpp"

namespace railsite {

// Prepares a scene for the level number held in MainMenu::levelNo and later shows that level with
// its controls. awake registers the object and picks the environment, plus the cutscene for level
// 1 or the control buttons for level 2. selectLevel is a separate step that shows the level's root
// and, for levels 11 and 12, starts a timed train sequence. From then on the slider drives the
// trains through update, which rereads the level number on each frame.
void LevelSeletion::awake() {
    Instance = self<LevelSeletion>();

    if (MainMenu::levelNo == 2)
        Controll_Btns->setActive(true);
    else if (MainMenu::levelNo == 1)
        cutScene->setActive(true);

    if (MainMenu::levelNo <= 10)
        environ->setActive(true);
    else
        environ2->setActive(true);
}

// Each train level has its own set of three trains but shares the one slider. The speed is passed
// on even during the horn phase, before the trains are enabled.
void LevelSeletion::update() {
    if (MainMenu::levelNo == 11) {
        const float speed = TrainSpeed->value;
        train1->setSpeed(speed);
        train2->setSpeed(speed);
        train3->setSpeed(speed);
    }
    if (MainMenu::levelNo == 12) {
        const float speed = TrainSpeed->value;
        strain1->setSpeed(speed);
        strain2->setSpeed(speed);
        strain3->setSpeed(speed);
    }
}

void LevelSeletion::selectLevel() {
    // Hides every root first, so that only the chosen level stays visible even if the scene was
    // saved with others active or a different level was shown before.
    for (auto& level : levels) level->setActive(false);
    // Level numbers count from 1: level 3 is levels[2]. The number must lie between 1 and the size
    // of the list.
    levels[MainMenu::levelNo - 1]->setActive(true);

    switch (MainMenu::levelNo) {
        case 1:
            charCanvas->setActive(true);
            controlsBtns->setActive(false);
            debugLog("1");
            // Levels 1 and 6 show move1 and move2 and hide move3; level 7 does the reverse. Each
            // case sets the three explicitly, so the result does not depend on their earlier
            // state.
            move1->setActive(true);
            move2->setActive(true);
            move3->setActive(false);
            break;
        case 2:
            CraneBtns->setActive(true);
            debugLog("2");
            break;
        case 3:
            CraneBtns->setActive(true);
            break;
        case 4:
        case 5:
            // Levels 4 and 5 share this case and differ only in the root shown above.
            dumperSlider->setActive(true);
            break;
        case 6:
            charCanvas->setActive(true);
            controlsBtns->setActive(false);
            move1->setActive(true);
            move2->setActive(true);
            move3->setActive(false);
            break;
        case 7:
            charCanvas->setActive(true);
            controlsBtns->setActive(false);
            move1->setActive(false);
            move2->setActive(false);
            move3->setActive(true);
            break;
        case 9:
            cam9->setActive(true);
            break;
        case 11:
            // The sequence hides the machine buttons and shows the slider itself, so nothing else
            // is set here.
            startSequence(loadLevel_11());
            break;
        case 12:
            startSequence(loadLevel_12());
            break;
        default:  // 8 and 10 need nothing further
            break;
    }
}

// The lines up to the wait set the horn phase, those after it the driving phase. Both sounds and
// both cameras are swapped together, and the slider appears only when the trains can move.
rs::Sequence LevelSeletion::loadLevel_11() {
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
    train1->setEnabled(true);
    train2->setEnabled(true);
    train3->setEnabled(true);
}

// Same two phases as level 11, with a longer wait of 10 instead of 7, its own camera pair and the
// strain set of trains. The horn, running sound and slider objects are shared with level 11.
rs::Sequence LevelSeletion::loadLevel_12() {
    audioHorn->setActive(true);
    controlsBtns->setActive(false);
    train2Cam->setActive(false);
    train2LiveCam->setActive(true);

    co_await wait(10);

    audioHorn->setActive(false);
    audioTrain->setActive(true);
    train2Cam->setActive(true);
    train2LiveCam->setActive(false);
    slider->setActive(true);
    strain1->setEnabled(true);
    strain2->setEnabled(true);
    strain3->setEnabled(true);
}

// Level 1 gets its control buttons here, after the cutscene, while level 2 has them from awake.
// Both Camera_cutScene::_ins and WriteText::_ins must be set by this time, because their objects
// are reached through them.
void LevelSeletion::Cutscene_Off() {
    cutScene->setActive(false);
    Ins_Panel->setActive(true);
    Camera_cutScene::_ins->Instruction_Panel->setActive(false);
    Controll_Btns->setActive(true);
    WriteText::_ins->typeWriterSoud->setActive(true);
}

// Only selectLevel and Cutscene_Off are registered as methods; the two train sequences are started
// from selectLevel alone.
void LevelSeletion::describe(rs::TypeBuilder<LevelSeletion>& t) {
    t.field("levels", &LevelSeletion::levels);
    t.field("environ", &LevelSeletion::environ);
    t.field("environ2", &LevelSeletion::environ2);
    t.field("CraneBtns", &LevelSeletion::CraneBtns);
    t.field("dumperSlider", &LevelSeletion::dumperSlider);
    t.field("controlsBtns", &LevelSeletion::controlsBtns);
    t.field("charCanvas", &LevelSeletion::charCanvas);
    t.field("cam9", &LevelSeletion::cam9);
    t.field("slider", &LevelSeletion::slider);
    t.field("TrainSpeed", &LevelSeletion::TrainSpeed);
    t.field("train1", &LevelSeletion::train1);
    t.field("train2", &LevelSeletion::train2);
    t.field("train3", &LevelSeletion::train3);
    t.field("strain1", &LevelSeletion::strain1);
    t.field("strain2", &LevelSeletion::strain2);
    t.field("strain3", &LevelSeletion::strain3);
    t.field("train1Cam", &LevelSeletion::train1Cam);
    t.field("train1LiveCam", &LevelSeletion::train1LiveCam);
    t.field("train2Cam", &LevelSeletion::train2Cam);
    t.field("train2LiveCam", &LevelSeletion::train2LiveCam);
    t.field("move1", &LevelSeletion::move1);
    t.field("move2", &LevelSeletion::move2);
    t.field("move3", &LevelSeletion::move3);
    t.field("audioHorn", &LevelSeletion::audioHorn);
    t.field("audioTrain", &LevelSeletion::audioTrain);
    t.classField("Instance", &Instance);
    t.field("cutScene", &LevelSeletion::cutScene);
    t.field("Ins_Panel", &LevelSeletion::Ins_Panel);
    t.field("Controll_Btns", &LevelSeletion::Controll_Btns);
    t.method("selectLevel", &LevelSeletion::selectLevel);
    t.method("Cutscene_Off", &LevelSeletion::Cutscene_Off);
}

RAILSITE_SCRIPT(LevelSeletion)

}  // namespace railsite

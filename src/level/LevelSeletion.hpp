// Scene-variant level setup of the extended menu's levels: the environment, the intro or
// controls at creation, and the chosen level with its controls and train run.
#pragma once

#include "engine/class_value.hpp"
#include "engine/path_follower.hpp"
#include "engine/ref.hpp"
#include "engine/script.hpp"
#include "engine/ui.hpp"

namespace railsite {

class LevelSeletion : public rs::Script {
public:
    /// One root object per level, by level number minus 1.
    rs::RefList<rs::GameObject> levels;
    /// The environment of levels up to 10.
    rs::Ref<rs::GameObject> environ;
    /// The environment of levels 11 and 12.
    rs::Ref<rs::GameObject> environ2;
    /// The crane buttons (levels 2, 3) and the dump-body slider (levels 4, 5).
    rs::Ref<rs::GameObject> CraneBtns;
    rs::Ref<rs::GameObject> dumperSlider;
    /// The machine control buttons.
    rs::Ref<rs::GameObject> controlsBtns;
    /// The on-foot worker's controls.
    rs::Ref<rs::GameObject> charCanvas;
    /// The camera of level 9.
    rs::Ref<rs::GameObject> cam9;
    /// The object that holds the train speed slider.
    rs::Ref<rs::GameObject> slider;
    /// The train speed slider; its value drives the running level's three trains.
    rs::Ref<rs::Slider> TrainSpeed;
    /// The trains of level 11.
    rs::Ref<rs::PathFollower> train1;
    rs::Ref<rs::PathFollower> train2;
    rs::Ref<rs::PathFollower> train3;
    /// The trains of level 12.
    rs::Ref<rs::PathFollower> strain1;
    rs::Ref<rs::PathFollower> strain2;
    rs::Ref<rs::PathFollower> strain3;
    /// Cameras of levels 11 and 12: once the trains run, and during the opening horn.
    rs::Ref<rs::GameObject> train1Cam;
    rs::Ref<rs::GameObject> train1LiveCam;
    rs::Ref<rs::GameObject> train2Cam;
    rs::Ref<rs::GameObject> train2LiveCam;
    /// Objects shown or hidden for levels 1, 6 and 7.
    rs::Ref<rs::GameObject> move1;
    rs::Ref<rs::GameObject> move2;
    rs::Ref<rs::GameObject> move3;
    /// The horn and running-train sound objects.
    rs::Ref<rs::GameObject> audioHorn;
    rs::Ref<rs::GameObject> audioTrain;
    /// The live setup.
    static inline rs::ClassValue<rs::Ref<LevelSeletion>> Instance{};
    /// The intro cutscene of level 1.
    rs::Ref<rs::GameObject> cutScene;
    /// The instruction panel shown when the cutscene ends.
    rs::Ref<rs::GameObject> Ins_Panel;
    /// The control buttons shown for level 2 and after the cutscene.
    rs::Ref<rs::GameObject> Controll_Btns;

    /// Shows the chosen level and the controls it needs.
    void selectLevel();
    /// Ends the intro cutscene of level 1; bound in the scene content.
    void Cutscene_Off();

    /// Environment and intro of the chosen level, before the other scripts set up.
    void awake() override;
    /// Ties the running train level's speeds to the slider.
    void update() override;

    static void describe(rs::TypeBuilder<LevelSeletion>& t);

private:
    rs::Sequence loadLevel_11();
    rs::Sequence loadLevel_12();
};

}  // namespace railsite

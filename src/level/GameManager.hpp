// The level controller of the gameplay scene: opens the chosen level, runs its countdown,
// the pause / resume / restart / next / home / skip buttons, and ends it in a win or a fail.
#pragma once

#include <string>

#include "engine/class_value.hpp"
#include "engine/path_follower.hpp"
#include "engine/ref.hpp"
#include "engine/script.hpp"
#include "engine/ui.hpp"

namespace railsite {

class GameManager : public rs::Script {
public:
    /// One root object per level, by level index; the chosen one is shown on "Got_It".
    rs::RefList<rs::GameObject> Levels;
    /// The live level controller, used by every other script.
    static inline rs::ClassValue<rs::Ref<GameManager>> instance{};
    /// The level index ("Level_No" minus 1), set at creation.
    int levelnum = 0;
    /// The intro cutscene of the first level, its skip button and its instruction panel.
    rs::Ref<rs::GameObject> CutScene;
    rs::Ref<rs::GameObject> CutScene_Skip_Btn;
    rs::Ref<rs::GameObject> CutScene_Instruction_Panel;
    /// The level-complete panel.
    rs::Ref<rs::GameObject> Win_Panel;
    /// The instruction message panel; carries the "Got_It" button.
    rs::Ref<rs::GameObject> Message;
    /// The drill control button; shown and hidden by the crane scripts.
    rs::Ref<rs::GameObject> Drill_Controll;
    /// The mixer button; shown and hidden by the mixer scripts.
    rs::Ref<rs::GameObject> Mixer_Btn;
    /// The second environment, shown for level index 10.
    rs::Ref<rs::GameObject> Envir2;
    /// The pause and level-failed panels.
    rs::Ref<rs::GameObject> Pause_Panel;
    rs::Ref<rs::GameObject> Fail_Panel;
    /// A skip button that the cutscene hides near its end.
    rs::Ref<rs::GameObject> Skip_btn_overall;
    /// The pause button; shown when the countdown starts.
    rs::Ref<rs::GameObject> Pause_btn;
    /// The on-foot worker's controls.
    rs::Ref<rs::GameObject> charCanvas;
    /// The machine control buttons.
    rs::Ref<rs::GameObject> controlsBtns;
    /// The worker's joysticks.
    rs::Ref<rs::GameObject> Left_Joy;
    rs::Ref<rs::GameObject> Right_Joy;
    /// The screw button; hidden by a win on level index 9.
    rs::Ref<rs::GameObject> Screw_btn;
    /// Icons shown with the drill and mixer buttons.
    rs::Ref<rs::GameObject> Drill_Controll_F_icon;
    rs::Ref<rs::GameObject> Mixer_Btn_Icon;
    /// The instruction text of each level, by level index.
    rs::List<std::string> message;
    /// The label inside Message that shows the instruction text.
    rs::Ref<rs::Text> mes;
    /// The three trains of level index 10.
    rs::Ref<rs::PathFollower> train1;
    rs::Ref<rs::PathFollower> train2;
    rs::Ref<rs::PathFollower> train3;
    /// The train speed slider; its value drives all three trains.
    rs::Ref<rs::Slider> TrainSpeed;
    /// The horn and running-train sound objects.
    rs::Ref<rs::GameObject> audioHorn;
    rs::Ref<rs::GameObject> audioTrain;
    /// Train 1's cameras: once the trains run, and during the opening horn.
    rs::Ref<rs::GameObject> train1Cam;
    rs::Ref<rs::GameObject> train1LiveCam;
    /// The object that holds the train speed slider.
    rs::Ref<rs::GameObject> slider;
    /// The countdown display.
    rs::Ref<rs::Text> m_timerLabel;
    /// Shown when the countdown runs out, to tell the player that time is up while the level
    /// goes on (optional: without it the label alone says so).
    rs::Ref<rs::GameObject> TimeUp_Notice;

    /// True while the countdown runs.
    bool m_startTimer = false;

    /// Dispatches the command word of a gameplay button.
    void GM_Function(std::string btn);
    /// Ends the level as won: unlocks the next level, shows the win panel, freezes time.
    void Win();
    /// Ends the level as failed; bound to a control by the scene content only.
    void Fail();
    /// Ends the intro cutscene and shows the level's instruction message.
    void Cutscene_Off();

    /// Opens the level stored under "Level_No" with its intro.
    void start() override;
    /// Train speed from the slider, then the countdown.
    void update() override;

    static void describe(rs::TypeBuilder<GameManager>& t);

private:
    float GetInitialTime();
    int GetLeftMinutes();
    int GetLeftSeconds();
    rs::Sequence loadLevel_11();
    void showIntroMessage();
    void showLevel();

    int m_startingMinutes = 1;
    int m_seconds = 0;
    float m_leftTime = 0;
};

}  // namespace railsite

// The panel controller: the pause, level-failed and level-complete panels of the
// extended menu's levels, and their buttons.
#pragma once

#include "engine/class_value.hpp"
#include "engine/ref.hpp"
#include "engine/script.hpp"

namespace railsite {

class GamePlay : public rs::Script {
public:
    /// The pause, level-failed and level-complete panels.
    rs::Ref<rs::GameObject> pausePanel;
    rs::Ref<rs::GameObject> levelFailPanel;
    rs::Ref<rs::GameObject> levelCompletePanel;
    /// The live panel controller; set whenever one is created.
    static inline rs::ClassValue<rs::Ref<GamePlay>> Instance{};

    /// Pause button: freezes time and shows the pause panel.
    void Pause();
    /// Resume button of the pause panel.
    void Resume();
    /// Restart button: back to the splash scene.
    void Restart();
    /// Home button: back to the splash scene.
    void Menu();
    /// Next button: back to the menu scene with a next-level request.
    void Next();
    /// Ends the level as failed (time scale 0, fail panel).
    void LevelFail();
    /// Ends the level as completed (time scale 0, complete panel).
    void LevelComplete();

    void start() override;
    void update() override;

    static void describe(rs::TypeBuilder<GamePlay>& t);

private:
    void playClick();
};

}  // namespace railsite

// The panel controller of the extended menu's levels.
#include "level/GamePlay.hpp"

#include "core/game.hpp"
#include "engine/audio.hpp"
#include "engine/registry.hpp"
#include "frontend/Loading1.hpp"
#include "frontend/MainMenu.hpp"

namespace railsite {

// Switches the pause, fail and complete panels together with the time scale, and passes requests
// to the next scene through static flags. Creation takes over Instance, clears an earlier
// next-level request and sets the time scale back to 1. The button handlers play the click first;
// those that leave the scene also restore the time scale before loading.
void GamePlay::start() {
    Instance = self<GamePlay>();
    MainMenu::isNext = false;
    setTimeScale(1);
}

void GamePlay::update() { debugLog("Time: " + rs::formatNumber(timeScale())); }

// The click sound is the audio source on the controller's own object.
void GamePlay::playClick() { gameObject().require<rs::AudioSource>("audio source for the click sound").play(); }

void GamePlay::Pause() {
    playClick();
    setTimeScale(0);
    pausePanel->setActive(true);
}

void GamePlay::Resume() {
    playClick();
    setTimeScale(1);
    pausePanel->setActive(false);
}

void GamePlay::Restart() {
    playClick();
    setTimeScale(1);
    loadScene(scenes::kSplashIndex);
}

void GamePlay::Menu() {
    playClick();
    setTimeScale(1);
    // Restart loads the same scene, so this flag is the only thing that sets the two buttons
    // apart.
    Loading1::isAds = true;
    loadScene(scenes::kSplashIndex);
}

void GamePlay::Next() {
    playClick();
    setTimeScale(1);
    // start clears this flag, so it has to be set here for the menu scene to find it.
    MainMenu::isNext = true;
    loadScene(scenes::kMainMenuIndex);
}

// Not a button handler like those above: it plays no click, as does LevelComplete.
void GamePlay::LevelFail() {
    setTimeScale(0);
    levelFailPanel->setActive(true);
}

void GamePlay::LevelComplete() {
    setTimeScale(0);
    levelCompletePanel->setActive(true);
}

void GamePlay::describe(rs::TypeBuilder<GamePlay>& t) {
    t.field("pausePanel", &GamePlay::pausePanel);
    t.field("levelFailPanel", &GamePlay::levelFailPanel);
    t.field("levelCompletePanel", &GamePlay::levelCompletePanel);
    t.classField("Instance", &Instance);
    t.method("Pause", &GamePlay::Pause);
    t.method("Resume", &GamePlay::Resume);
    t.method("Restart", &GamePlay::Restart);
    t.method("Menu", &GamePlay::Menu);
    t.method("Next", &GamePlay::Next);
    t.method("LevelFail", &GamePlay::LevelFail);
    t.method("LevelComplete", &GamePlay::LevelComplete);
}

RAILSITE_SCRIPT(GamePlay)

}  // namespace railsite

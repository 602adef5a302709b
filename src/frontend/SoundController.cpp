// Silences every sound while its panel is shown.
#include "frontend/SoundController.hpp"

#include "engine/audio.hpp"

namespace railsite {

void SoundController::onEnable() {
    audio().paused = true;
}

void SoundController::onDisable() {
    audio().paused = false;
}

void SoundController::describe(rs::TypeBuilder<SoundController>&) {}

RAILSITE_SCRIPT(SoundController)

}  // namespace railsite

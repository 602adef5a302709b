// Game controllers through SDL's game-controller API: opened as they are plugged in, the
// first one that is open read once a frame.
#pragma once

#include <SDL.h>

#include <vector>

#include "desktop/player_input.hpp"

namespace railsite::desktop {

/// A stick inside this share of its travel reads as centred; beyond it, the rest is rescaled
/// so the stick still reaches 1.
inline constexpr float kStickDeadZone = 0.2f;
inline constexpr float kTriggerDeadZone = 0.05f;

/// A raw stick (SDL's -32768 .. 32767 per axis, y down) as the game reads it: up positive,
/// the dead zone taken out, the length at most 1.
glm::vec2 stickFromAxes(Sint16 x, Sint16 y);
/// A raw trigger (0 .. 32767) as 0 .. 1, the dead zone taken out.
float triggerFromAxis(Sint16 v);

class Gamepads {
public:
    Gamepads();
    ~Gamepads();
    Gamepads(const Gamepads&) = delete;

    /// Opens and closes controllers as they come and go.
    void handle(const SDL_Event& e);
    /// What the first open controller holds (nothing when none is).
    Pad read() const;
    bool any() const { return !open_.empty(); }

private:
    void openDevice(int index);
    bool subsystem_ = false;
    std::vector<SDL_GameController*> open_;
};

}  // namespace railsite::desktop

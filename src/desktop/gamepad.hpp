// Game controllers through SDL's game-controller API: opened as they are plugged in, the
// first one that is open read once a frame.
#pragma once

#include <SDL.h>

#include <functional>
#include <vector>

#include "engine/ref.hpp"
#include "engine/ui.hpp"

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

/// The controller's way to the on-screen buttons: a focus that the D-pad moves through the
/// shown buttons and hold buttons (in drawing order), and X that presses the one in focus, or
/// holds a hold button for as long as X is held.
class PadFocus {
public:
    /// One frame of the controller over the widgets drawn last. `observer` (may be empty) is
    /// told of each press, hold and release, as pointer routing tells it.
    void update(const Pad& pad, const std::vector<rs::Widget*>& drawn,
                const std::function<void(const char*, const rs::Widget&, float)>& observer);
    /// The widget in focus (null when none).
    const rs::Widget* focus() const { return focus_.tryGet(); }

private:
    rs::Ref<rs::Widget> focus_;
    rs::Ref<rs::HoldButton> held_;
    Pad last_;
};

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

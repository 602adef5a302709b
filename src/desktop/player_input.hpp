// The desktop's keys and the on-screen sticks, written into the engine's rs::Input once a frame.
#pragma once

#include <glm/glm.hpp>
#include <optional>

#include "engine/input.hpp"

namespace railsite::desktop {

/// Which of the desktop's playing keys are down.
struct Keys {
    bool forward = false;   // W or Up
    bool backward = false;  // S or Down
    bool left = false;      // A or Left
    bool right = false;     // D or Right
    bool brake = false;     // Space
    bool crouch = false;    // C
    bool back = false;      // Escape: the device's back key
};

/// What a game controller holds, as read from SDL's game-controller API (dead zones taken
/// out): sticks in [-1, 1]² with up positive, triggers 0 .. 1.
struct Pad {
    glm::vec2 left{0}, right{0};
    float throttleTrigger = 0;  // right trigger
    float brakeTrigger = 0;     // left trigger
    bool reverse = false;       // left shoulder held: the throttle trigger reverses
    bool crouch = false;        // A
    bool back = false;          // B or Back
    bool focusNext = false;     // D-pad right or down: the next on-screen button
    bool focusPrev = false;     // D-pad left or up: the one before
    bool press = false;         // X: presses (or holds) the button in focus
};

/// The driving the devices ask for (keys and the controller together), before the on-screen
/// drive buttons are added.
struct DeviceDriving {
    float throttle = 0;
    float steering = 0;
    bool brake = false;
};
DeviceDriving deviceDriving(const Keys& keys, const Pad& pad);

/// Writes what the player is doing. The keys drive (throttle, steering, and the tilt that
/// stands in for the phone's); they also walk the worker unless a finger or the mouse holds
/// the on-screen left stick, which then wins. The controller adds to the keys: its triggers
/// are throttle and brake, its left stick steers and walks (winning over the keys' walk when
/// pushed), its right stick looks unless a finger holds the on-screen right stick.
void writeInput(const Keys& keys, std::optional<glm::vec2> leftStick, std::optional<glm::vec2> rightStick,
                rs::Input& input, const Pad& pad = {});

}  // namespace railsite::desktop

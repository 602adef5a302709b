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

/// Writes what the player is doing. The keys drive (throttle, steering, and the tilt that
/// stands in for the phone's); they also walk the worker unless a finger or the mouse holds
/// the on-screen left stick, which then wins. The right stick is only on screen.
void writeInput(const Keys& keys, std::optional<glm::vec2> leftStick, std::optional<glm::vec2> rightStick,
                rs::Input& input);

}  // namespace railsite::desktop

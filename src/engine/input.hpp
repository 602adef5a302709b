// What the player is doing right now, written by the front end (or a scenario) and read by
// scripts and controllers: the back key, the two on-foot joysticks, driving keys.
#pragma once

#include "engine/math.hpp"

namespace rs {

class Input {
public:
    /// The device's back key (Escape on the desktop) is held down.
    bool backKeyHeld = false;
    /// Left joystick (walk) and right joystick (look), each in [-1, 1]².
    Vec2 leftJoystick{0, 0};
    Vec2 rightJoystick{0, 0};
    /// Driving: throttle (-1 reverse .. 1 forward) and steering (-1 left .. 1 right).
    float throttle = 0;
    float steering = 0;
    bool brake = false;
    /// Tilt of the device (or its desktop stand-in), -1 .. 1, used by the tilt control style.
    float tilt = 0;
    bool crouchHeld = false;
    bool jumpPressed = false;
};

}  // namespace rs

// What the player is doing right now, written by the front end (or a scenario) and read by
// scripts and controllers: the back key, the two on-foot joysticks, driving keys.
#pragma once

#include "engine/math.hpp"

namespace rs {

/// What the on-screen drive buttons hold down right now: how many buttons of each control
/// (two fingers may hold two buttons of one control).
struct HeldDriveControls {
    int forward = 0;
    int reverse = 0;
    int left = 0;
    int right = 0;
    int brake = 0;
};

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

    /// Kept by the drive buttons as they are pressed and let go.
    HeldDriveControls driveButtons;
    /// What the on-screen steering wheel asks for while a finger turns it, -1 .. 1 (0 when
    /// nobody holds it).
    float wheelSteering = 0;

    /// Writes the driving values from a device (keys, a gamepad, a scenario) with what the
    /// drive buttons and the steering wheel hold: any source drives. Throttle and steering are
    /// the sums, clamped to [-1, 1]; the brake is on when either asks for it.
    void setDriving(float deviceThrottle, float deviceSteering, bool deviceBrake) {
        const auto clampUnit = [](float v) { return v < -1 ? -1.0f : v > 1 ? 1.0f : v; };
        const HeldDriveControls& b = driveButtons;
        throttle = clampUnit(deviceThrottle + static_cast<float>((b.forward > 0) - (b.reverse > 0)));
        steering = clampUnit(deviceSteering + static_cast<float>((b.right > 0) - (b.left > 0)) + wheelSteering);
        brake = deviceBrake || b.brake > 0;
    }
};

}  // namespace rs

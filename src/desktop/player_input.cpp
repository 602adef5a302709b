// Keys, the game controller and the on-screen sticks to rs::Input.
#include "desktop/player_input.hpp"

#include <algorithm>

namespace railsite::desktop {

// Opposite keys held together cancel to 0. Keys and pad are summed before clamping: forward (1)
// with the trigger at 0.5 in reverse gives 1 - 0.5 = 0.5.
DeviceDriving deviceDriving(const Keys& keys, const Pad& pad) {
    const float keyThrottle = static_cast<float>(keys.forward) - static_cast<float>(keys.backward);
    const float keySteering = static_cast<float>(keys.right) - static_cast<float>(keys.left);
    DeviceDriving d;
    d.throttle = std::clamp(keyThrottle + pad.throttleTrigger * (pad.reverse ? -1.0f : 1.0f), -1.0f, 1.0f);
    d.steering = std::clamp(keySteering + pad.left.x, -1.0f, 1.0f);
    d.brake = keys.brake || pad.brakeTrigger > 0.5f;
    return d;
}

void writeInput(const Keys& keys, std::optional<glm::vec2> leftStick, std::optional<glm::vec2> rightStick,
                rs::Input& input, const Pad& pad) {
    const DeviceDriving d = deviceDriving(keys, pad);
    // The on-screen drive buttons add to the keys: either drives.
    input.setDriving(d.throttle, d.steering, d.brake);
    input.tilt = d.steering;
    input.crouchHeld = keys.crouch || pad.crouch;
    input.backKeyHeld = keys.back || pad.back;

    // Worked out again from the keys alone, since d has the pad's triggers mixed in and those must
    // not move the walk.
    const float throttle = static_cast<float>(keys.forward) - static_cast<float>(keys.backward);
    const float steering = static_cast<float>(keys.right) - static_cast<float>(keys.left);
    glm::vec2 walk(steering, throttle);
    // Diagonals walk no faster than straight on.
    if (glm::dot(walk, walk) > 1) walk = glm::normalize(walk);
    // Any deflection of the pad's stick replaces the keys' walk instead of adding to it.
    if (pad.left != glm::vec2(0)) walk = pad.left;
    // An on-screen stick wins whenever it is present, even at (0, 0), where it holds the walk at
    // zero.
    input.leftJoystick = leftStick ? *leftStick : walk;
    input.rightJoystick = rightStick ? *rightStick : pad.right;
}

}  // namespace railsite::desktop

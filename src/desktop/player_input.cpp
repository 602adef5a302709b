// Keys and sticks to rs::Input.
#include "desktop/player_input.hpp"

namespace railsite::desktop {

void writeInput(const Keys& keys, std::optional<glm::vec2> leftStick, std::optional<glm::vec2> rightStick,
                rs::Input& input) {
    const float throttle = static_cast<float>(keys.forward) - static_cast<float>(keys.backward);
    const float steering = static_cast<float>(keys.right) - static_cast<float>(keys.left);
    // The on-screen drive buttons add to the keys: either drives.
    input.setDriving(throttle, steering, keys.brake);
    input.tilt = steering;
    input.crouchHeld = keys.crouch;
    input.backKeyHeld = keys.back;

    glm::vec2 walk(steering, throttle);
    // Diagonals walk no faster than straight on.
    if (glm::dot(walk, walk) > 1) walk = glm::normalize(walk);
    input.leftJoystick = leftStick ? *leftStick : walk;
    input.rightJoystick = rightStick ? *rightStick : glm::vec2(0);
}

}  // namespace railsite::desktop

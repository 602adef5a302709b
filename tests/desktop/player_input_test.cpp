// The desktop's keys and the on-screen sticks as the engine's input.
#include "desktop/player_input.hpp"

#include <gtest/gtest.h>

using railsite::desktop::Keys;
using railsite::desktop::writeInput;

TEST(PlayerInput, KeysDriveAndWalk) {
    const struct {
        Keys keys;
        float throttle, steering;
        glm::vec2 walk;
    } cases[] = {
        {{}, 0, 0, {0, 0}},
        {{.forward = true}, 1, 0, {0, 1}},
        {{.backward = true, .left = true}, -1, -1, {-0.70710678f, -0.70710678f}},
        {{.forward = true, .backward = true, .right = true}, 0, 1, {1, 0}},
    };
    for (const auto& c : cases) {
        rs::Input in;
        writeInput(c.keys, std::nullopt, std::nullopt, in);
        EXPECT_EQ(in.throttle, c.throttle);
        EXPECT_EQ(in.steering, c.steering);
        EXPECT_EQ(in.tilt, c.steering);
        EXPECT_NEAR(in.leftJoystick.x, c.walk.x, 1e-6f);
        EXPECT_NEAR(in.leftJoystick.y, c.walk.y, 1e-6f);
    }
}

TEST(PlayerInput, HeldKeysAndStickOnScreenWin) {
    rs::Input in;
    writeInput(Keys{.forward = true, .brake = true, .crouch = true, .back = true}, glm::vec2(0.2f, -0.3f),
               glm::vec2(1, 0), in);
    EXPECT_TRUE(in.brake);
    EXPECT_TRUE(in.crouchHeld);
    EXPECT_TRUE(in.backKeyHeld);
    EXPECT_EQ(in.leftJoystick, glm::vec2(0.2f, -0.3f)) << "the finger on the stick, not the key";
    EXPECT_EQ(in.rightJoystick, glm::vec2(1, 0));

    writeInput(Keys{}, std::nullopt, std::nullopt, in);
    EXPECT_FALSE(in.backKeyHeld);
    EXPECT_EQ(in.rightJoystick, glm::vec2(0, 0)) << "let go, the stick springs back";
}

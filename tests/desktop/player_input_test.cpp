// The desktop's keys and the on-screen sticks as the engine's input.
#include "desktop/player_input.hpp"
#include "desktop/gamepad.hpp"

#include <gtest/gtest.h>

using railsite::desktop::Keys;
using railsite::desktop::writeInput;

TEST(PlayerInput, KeysDriveAndWalk) {
    // Opposite keys cancel out. Two keys at right angles walk at length 1, so each part is 1/√2,
    // about 0.7071, while throttle and steering keep their full -1.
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
    // The same input serves both calls below. The second one has to overwrite what the first left:
    // a writer that merely set flags for held keys would leave the back key down for good.
    rs::Input in;
    // The forward key alone would give a walk of (0, 1), so the stick's own value shows which of
    // the two won.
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

TEST(PlayerInput, AGameControllerAddsToTheKeys) {
    using railsite::desktop::Pad;
    // The brake is on or off, with its threshold somewhere between the touches of 0.3 and 0.8
    // tried here. Key and trigger together make 1 + 1, cut to 1. A pushed stick replaces the walk
    // of the keys but not their throttle: with forward held and the stick at (1, 0), the throttle
    // stays 1 and the walk is (1, 0).
    const struct {
        const char* what;
        Keys keys;
        Pad pad;
        float throttle, steering;
        bool brake;
        glm::vec2 walk, look;
    } cases[] = {
        {"right trigger drives", {}, {.throttleTrigger = 0.5f}, 0.5f, 0, false, {0, 0}, {0, 0}},
        {"the shoulder reverses it", {}, {.throttleTrigger = 1, .reverse = true}, -1, 0, false, {0, 0}, {0, 0}},
        {"left trigger brakes", {}, {.brakeTrigger = 0.8f}, 0, 0, true, {0, 0}, {0, 0}},
        {"a light touch does not", {}, {.brakeTrigger = 0.3f}, 0, 0, false, {0, 0}, {0, 0}},
        {"left stick steers and walks", {}, {.left = {-0.5f, 0.25f}}, 0, -0.5f, false, {-0.5f, 0.25f}, {0, 0}},
        {"key and trigger add up, clamped", {.forward = true}, {.throttleTrigger = 1}, 1, 0, false, {0, 1}, {0, 0}},
        {"the pushed stick walks over the keys", {.forward = true}, {.left = {1, 0}}, 1, 1, false, {1, 0}, {0, 0}},
        {"right stick looks", {}, {.right = {0.3f, -0.2f}}, 0, 0, false, {0, 0}, {0.3f, -0.2f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        rs::Input in;
        writeInput(c.keys, std::nullopt, std::nullopt, in, c.pad);
        EXPECT_FLOAT_EQ(in.throttle, c.throttle);
        EXPECT_FLOAT_EQ(in.steering, c.steering);
        EXPECT_EQ(in.brake, c.brake);
        // Exact, unlike the throttle and steering above: the controller's stick has to arrive as
        // it was given, with no further scaling.
        EXPECT_EQ(in.leftJoystick, c.walk);
        EXPECT_EQ(in.rightJoystick, c.look);
    }
    rs::Input in;
    // Both sticks are pushed on the controller and on the screen, to different sides, so a sum or
    // a wrong order of choice would show. Crouch and back come from the controller alone, as no
    // key is held.
    writeInput(Keys{}, glm::vec2(0, 1), glm::vec2(-1, 0), in, Pad{.left = {1, 0}, .right = {1, 0}, .crouch = true, .back = true});
    EXPECT_EQ(in.leftJoystick, glm::vec2(0, 1)) << "a finger on the on-screen stick wins";
    EXPECT_EQ(in.rightJoystick, glm::vec2(-1, 0));
    EXPECT_TRUE(in.crouchHeld);
    EXPECT_TRUE(in.backKeyHeld);
}

TEST(PlayerInput, ControllerSticksHaveADeadZoneAndReachFullTravel) {
    using railsite::desktop::stickFromAxes;
    using railsite::desktop::triggerFromAxis;
    // 3000 of 32768 is about 0.09 on each axis, 0.13 in length, which is inside the dead zone of
    // 0.2.
    EXPECT_EQ(stickFromAxes(3000, -3000), glm::vec2(0)) << "resting drift reads as centred";
    // SDL's axes run from -32768 to 32767, one further on the negative side, so the two ends are
    // compared with a small tolerance.
    EXPECT_NEAR(stickFromAxes(0, -32768).y, 1, 1e-4) << "pushed up (SDL's y is down) is forward, fully";
    EXPECT_NEAR(stickFromAxes(32767, 0).x, 1, 1e-4);
    // Both axes at their end would make a length of about 1.41, and a diagonal push would walk
    // faster than a straight one.
    EXPECT_LE(glm::length(stickFromAxes(32767, 32767)), 1.0001f);
    // Half travel gives (0.5 - 0.2) / 0.8 = 0.375, negative because SDL's y points down. What lies
    // beyond the dead zone is stretched over 0 to 1, so the value starts from 0 at its edge
    // without a jump.
    EXPECT_NEAR(stickFromAxes(0, 16384).y, -(0.5f - 0.2f) / 0.8f, 1e-3);
    // About 0.03 of the travel has to read as exactly 0, so that a trigger at rest does not creep
    // the throttle.
    EXPECT_EQ(triggerFromAxis(1000), 0);
    EXPECT_NEAR(triggerFromAxis(32767), 1, 1e-6);
    EXPECT_EQ(triggerFromAxis(-5), 0);
}

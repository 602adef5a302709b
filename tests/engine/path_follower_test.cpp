// Path followers: speed, the switch that starts them, pauses with and without a limit.
#include "engine/path_follower.hpp"

#include <gtest/gtest.h>

#include "support/test_app.hpp"

namespace {

// Sends one follower along an L-shaped path, 10 along X and then 10 along Z, and reads its
// position after a given running time. It is loaded switched off, so each test decides when it
// starts. At speed 5, one second of movement puts x at 5.
class PathFollowers : public ::testing::Test {
protected:
    PathFollowers()
        : app({[this](rs::Scene& s) {
              train = &s.addRoot("Train").addComponent<rs::PathFollower>();
              train->points.push_back({0, 0, 0});
              train->points.push_back({10, 0, 0});
              train->points.push_back({10, 0, 10});
              train->speed = 5;
              train->setEnabled(false);
          }}) {
        app.load();
    }
    float x() const { return train->gameObject().position().x; }
    rs::PathFollower* train = nullptr;
    rstest::TestApp app;
};

TEST_F(PathFollowers, StayPutUntilSwitchedOn) {
    app.run(1);
    EXPECT_EQ(x(), 0.0f);
    train->setEnabled(true);
    app.run(1);
    EXPECT_NEAR(x(), 5, 1e-3);
}

TEST_F(PathFollowers, MoveAtTheirSpeedAlongThePointsAndFaceTheWay) {
    train->setEnabled(true);
    app.run(1);
    train->setSpeed(10);
    app.run(1);
    // 5 in the first second and 10 in the second make 15: all 10 along X, then 5 along Z.
    EXPECT_NEAR(x(), 10, 1e-3);
    EXPECT_NEAR(train->gameObject().position().z, 5, 1e-3);
    EXPECT_NEAR(train->gameObject().eulerAngles().y, 0, 1e-3);  // heading +Z now
    app.run(1);
    // Another 10 would reach 25 on a path of 20, so it stops at the last point.
    EXPECT_TRUE(train->finished());
    EXPECT_NEAR(train->gameObject().position().z, 10, 1e-3);
}

TEST_F(PathFollowers, PauseWithoutALimitHoldsUntilResumed) {
    train->setEnabled(true);
    train->pause();
    app.run(2);
    EXPECT_EQ(x(), 0.0f);
    EXPECT_TRUE(train->paused());
    train->resume();
    app.run(1);
    EXPECT_NEAR(x(), 5, 1e-3);
}

TEST_F(PathFollowers, PauseWithALimitGoesOnByItself) {
    train->setEnabled(true);
    train->pause(0.5f);
    app.run(0.4);
    EXPECT_EQ(x(), 0.0f);
    app.run(1.1);
    EXPECT_FALSE(train->paused());
    // 1.5 s in all, less the 0.5 s pause, leaves 1 s at speed 5.
    EXPECT_NEAR(x(), 5, 1e-3);
}

TEST_F(PathFollowers, TimeScaleZeroHoldsThem) {
    train->setEnabled(true);
    app.engine().setTimeScale(0);
    app.run(1);
    EXPECT_EQ(x(), 0.0f);
}

}  // namespace

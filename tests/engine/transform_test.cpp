// Transforms: Euler angles read back in [0, 360), local and world placement, rotate and lookAt.
#include <gtest/gtest.h>

#include "engine/math.hpp"
#include "support/test_app.hpp"

namespace {

constexpr float kTol = 1e-3f;

void expectVec(const rs::Vec3& got, const rs::Vec3& want, float tol = kTol) {
    EXPECT_NEAR(got.x, want.x, tol) << "x";
    EXPECT_NEAR(got.y, want.y, tol) << "y";
    EXPECT_NEAR(got.z, want.z, tol) << "z";
}

class Transforms : public ::testing::Test {
protected:
    Transforms()
        : app({[this](rs::Scene& s) {
              parent = &s.addRoot("Parent");
              child = &parent->addChild("Child");
          }}) {
        app.load();
    }
    rs::GameObject* parent = nullptr;
    rs::GameObject* child = nullptr;
    rstest::TestApp app;
};

struct AngleCase {
    rs::Vec3 set;
    rs::Vec3 read;
};

class EulerReadBack : public Transforms, public ::testing::WithParamInterface<AngleCase> {};

TEST_P(EulerReadBack, IsInZeroTo360) {
    const AngleCase c = GetParam();
    child->setLocalEulerAngles(c.set);
    expectVec(child->localEulerAngles(), c.read);
    // The same rotation set as a quaternion reads back the same angles.
    child->setLocalRotation(rs::quatFromEuler(c.set));
    expectVec(child->localEulerAngles(), c.read);
}

INSTANTIATE_TEST_SUITE_P(Angles, EulerReadBack,
                         ::testing::Values(AngleCase{{-20, 0, 0}, {340, 0, 0}}, AngleCase{{0, -90, 0}, {0, 270, 0}},
                                           AngleCase{{0, 0, -0.5f}, {0, 0, 359.5f}}, AngleCase{{0, 370, 0}, {0, 10, 0}},
                                           AngleCase{{360, 0, -360}, {0, 0, 0}}, AngleCase{{10, 20, 30}, {10, 20, 30}},
                                           AngleCase{{-30, 200, 45}, {330, 200, 45}}));

TEST_F(Transforms, LocalEulerAnglesRoundTripExactlyAsSet) {
    for (float deg = -720; deg <= 720; deg += 7.5f) {
        child->setLocalEulerAngles({0, deg, 0});
        const float y = child->localEulerAngles().y;
        EXPECT_GE(y, 0.0f);
        EXPECT_LT(y, 360.0f);
        child->setLocalEulerAngles(child->localEulerAngles());
        EXPECT_EQ(child->localEulerAngles().y, y);
    }
    // Beyond 90 degrees about X is kept as set, not folded into another triple.
    child->setLocalEulerAngles({100, 0, 0});
    expectVec(child->localEulerAngles(), {100, 0, 0});
}

TEST_F(Transforms, RotateTurnsAboutTheObjectsOwnAxes) {
    child->rotate({0, 90, 0});
    child->rotate({0, 90, 0});
    expectVec(child->localEulerAngles(), {0, 180, 0});
    child->setLocalEulerAngles({0, 0, 0});
    child->rotate({0, -30, 0});
    expectVec(child->localEulerAngles(), {0, 330, 0});
    // Turned 90 about Y, a turn about its own X tips its forward (world +X) downwards.
    child->setLocalEulerAngles({0, 90, 0});
    child->rotate({90, 0, 0});
    expectVec(child->forward(), {0, -1, 0});
}

TEST_F(Transforms, LookAtFacesThePoint) {
    child->setPosition({1, 0, 1});
    child->lookAt({1, 0, 11});
    expectVec(child->forward(), {0, 0, 1});
    child->lookAt({11, 0, 1});
    expectVec(child->forward(), {1, 0, 0});
    expectVec(child->eulerAngles(), {0, 90, 0});
    child->lookAt({1, 10, 1});  // straight up: forward follows, no NaN
    expectVec(child->forward(), {0, 1, 0});
    child->lookAt(child->position());  // its own position: stays as it was
    expectVec(child->forward(), {0, 1, 0});
}

TEST_F(Transforms, WorldPlacementFollowsTheParent) {
    parent->setPosition({1, 0, 0});
    parent->setLocalEulerAngles({0, 90, 0});
    child->setLocalPosition({0, 0, 1});
    expectVec(child->position(), {2, 0, 0});
    expectVec(child->eulerAngles(), {0, 90, 0});

    child->setPosition({1, 5, -3});
    expectVec(child->position(), {1, 5, -3});
    expectVec(child->localPosition(), {3, 5, 0});

    child->setEulerAngles({0, 0, 0});
    expectVec(child->localEulerAngles(), {0, 270, 0});
}

TEST_F(Transforms, TranslateMovesInLocalOrWorldAxes) {
    child->setLocalEulerAngles({0, 90, 0});
    child->translate({0, 0, 2});
    expectVec(child->position(), {2, 0, 0});
    child->translate({0, 0, 2}, true);
    expectVec(child->position(), {2, 0, 2});
}

}  // namespace

// The following camera that comes in past a wall between it and what it follows.
#include "engine/camera_boom.hpp"

#include <gtest/gtest.h>

#include "engine/game_object.hpp"
#include "engine/physics.hpp"
#include "support/test_app.hpp"

namespace {

using rs::Vec3;

struct WallCase {
    const char* what;
    float wallZ;    // where a wall across the line stands
    bool trigger;   // a trigger volume, not a wall
    bool pulledIn;  // the camera comes in before it
};

class Booms : public ::testing::TestWithParam<WallCase> {};

// A walker at the origin facing +Z with his camera 6 m behind and 3.4 m up, looking at 1.5 m.
TEST_P(Booms, TheCameraComesInBeforeAWallOnTheLineAndGoesBackWhenItIsGone) {
    const WallCase& c = GetParam();
    rs::GameObject* cam = nullptr;
    rs::GameObject* wall = nullptr;
    rstest::TestApp app({[&](rs::Scene& s) {
        auto& walker = s.addRoot("Walker");
        cam = &walker.addChild("Cam");
        cam->setLocalPosition({0, 3.4f, -6});
        cam->addComponent<rs::CameraBoom>();
        wall = &s.addRoot("Wall");
        wall->setLocalPosition({0, 2, c.wallZ});
        auto& box = wall->addComponent<rs::BoxCollider>();
        box.size = {10, 6, 0.2f};
        box.isTrigger = c.trigger;
    }});
    app.load();
    app.frames(2);
    const Vec3 from(0, 1.5f, 0), rest(0, 3.4f, -6);
    const Vec3 at = cam->position();
    // Always on the line from the walker's chest to where the camera rests.
    const Vec3 along = glm::normalize(rest - from);
    EXPECT_NEAR(glm::length(glm::cross(at - from, along)), 0, 1e-3f) << c.what;
    if (c.pulledIn) {
        EXPECT_GT(at.z, c.wallZ + 0.1f) << c.what << ": in front of the wall";
        EXPECT_LT(at.z, c.wallZ + 0.6f) << c.what << ": as far back as the wall lets it";
    } else {
        EXPECT_NEAR(glm::length(at - rest), 0, 1e-4f) << c.what;
    }
    wall->setActive(false);
    app.frames(2);
    EXPECT_NEAR(glm::length(cam->position() - rest), 0, 1e-4f) << c.what << ": back at rest";
    EXPECT_EQ(cam->localPosition(), rest);
}

INSTANTIATE_TEST_SUITE_P(
    Walls, Booms,
    ::testing::Values(WallCase{"a wall half way", -3, false, true},
                      WallCase{"a wall behind the camera", -8, false, false},
                      WallCase{"a trigger volume half way", -3, true, false}));

}  // namespace

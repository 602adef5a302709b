// The machine levels as shipped: with the throttle held, each level's vehicle drives on its
// wheels to the first place ahead of it, and that place reacts.
#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <memory>
#include <string>

#include "engine/content.hpp"
#include "engine/engine.hpp"
#include "level/GameManager.hpp"
#include "support/shipped_game.hpp"
#include "support/test_app.hpp"

namespace {

struct DriveCase {
    const char* name;
    int level;  // "Level_No"
    const char* vehicle;
    const char* reached;  // shown once the vehicle has reached the first place
};

class ShippedMachineLevel : public ::testing::TestWithParam<DriveCase>, protected rstest::ShippedGame {
protected:
};

TEST_P(ShippedMachineLevel, ThrottleDrivesTheVehicleToItsFirstPlace) {
    const DriveCase& c = GetParam();
    engine->store().setInt("Level_No", c.level);
    engine->loadSceneNow("GamePlay");
    object("GameManager").getComponent<railsite::GameManager>()->GM_Function("Got_It");
    for (int i = 0; i < 25; ++i) engine->frame(0.02f);  // settle on the springs
    rs::GameObject& vehicle = object(c.vehicle);
    const rs::Vec3 from = vehicle.position();
    EXPECT_FALSE(object(c.reached).activeInHierarchy());

    engine->input().throttle = 1;
    for (int i = 0; i < 400 && !object(c.reached).activeInHierarchy(); ++i) engine->frame(0.02f);
    EXPECT_TRUE(object(c.reached).activeInHierarchy()) << c.name << " never got there";
    const rs::Vec3 moved = vehicle.position() - from;
    EXPECT_GT(moved.x, 4.0f) << "drove forward (+X)";
    EXPECT_LT(std::abs(moved.z), 1.0f) << "straight";
    EXPECT_GT(glm::dot(vehicle.rotation() * rs::Vec3(0, 1, 0), rs::Vec3(0, 1, 0)), 0.95f) << "upright";
}

INSTANTIATE_TEST_SUITE_P(Levels, ShippedMachineLevel,
                         ::testing::Values(DriveCase{"CraneToMarker1", 2, "Level2/Crane", "Path2/Marker2"},
                                           DriveCase{"CraneToMarker1OfLevel8", 8, "Level8/Crane", "Path8/Marker2"},
                                           DriveCase{"MixerToMixingPlace", 7, "Level7/MixerTruck", "Canvas/Mixer_Btn"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

// The machine levels as shipped: with the throttle held, each level's vehicle drives on its
// wheels to the first place ahead of it, and that place reacts; left standing, it comes to rest.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/mat4x4.hpp>
#include <memory>
#include <string>
#include <vector>

#include "engine/content.hpp"
#include "engine/engine.hpp"
#include "engine/ui.hpp"
#include "frontend/MainMenu.hpp"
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

namespace {

struct ParkedCase {
    const char* name;
    int level;  // "Level_No"
    const char* machine;
};

class ShippedParkedMachine : public ::testing::TestWithParam<ParkedCase>, protected rstest::ShippedGame {};

void partsOf(rs::GameObject& o, std::vector<rs::GameObject*>& out) {
    out.push_back(&o);
    for (const auto& c : o.children()) partsOf(*c, out);
}


// A machine the player has not driven yet stands still on its springs once it has settled:
// no part of it (its camera neither) moves from one frame to the next, so a window that
// keeps its picture while nothing changes can keep it.
TEST_P(ShippedParkedMachine, ComesToRestOnItsSprings) {
    const ParkedCase& c = GetParam();
    if (c.level > 11) railsite::MainMenu::levelNo = c.level - 11;  // the extended flow's own count
    engine->store().setInt("Level_No", c.level);
    engine->loadSceneNow("GamePlay");
    if (rs::GameObject* gm = engine->scene()->findPath("GameManager"))
        gm->getComponent<railsite::GameManager>()->GM_Function("Got_It");
    for (int i = 0; i < 30; ++i) engine->frame(1.0f / 60);
    // The extended flow opens on a text panel whose close button starts the level.
    if (rs::GameObject* close = engine->scene()->findPath("Canvas/TextPanel/Close"); close && close->activeInHierarchy())
        close->getComponent<rs::Button>()->press();
    for (int i = 0; i < 360; ++i) engine->frame(1.0f / 60);
    std::vector<rs::GameObject*> parts;
    partsOf(object(c.machine), parts);
    ASSERT_TRUE(parts.front()->activeInHierarchy());
    std::vector<glm::mat4> was;
    for (const rs::GameObject* p : parts) was.push_back(p->worldMatrix());
    for (int f = 0; f < 60; ++f) {
        engine->frame(1.0f / 60);
        for (std::size_t i = 0; i < parts.size(); ++i) {
            const glm::mat4 now = parts[i]->worldMatrix();
            float moved = 0;
            for (int col = 0; col < 4; ++col)
                for (int row = 0; row < 4; ++row) moved = std::max(moved, std::abs(now[col][row] - was[i][col][row]));
            ASSERT_EQ(moved, 0.0f) << parts[i]->path() << " in frame " << f;
            was[i] = now;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, ShippedParkedMachine,
                         ::testing::Values(ParkedCase{"SandTruckOfMainLevel5", 5, "Level5/SandTruck"},
                                           ParkedCase{"TruckOfMainLevel4", 4, "Level4/Truck"},
                                           ParkedCase{"CraneOfMainLevel2", 2, "Level2/Crane"},
                                           ParkedCase{"MixerOfMainLevel7", 7, "Level7/MixerTruck"},
                                           ParkedCase{"LoaderOfExtendedLevel10", 21, "PanelLevel10/Loader"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

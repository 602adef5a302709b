// The machines and people as shipped: every turning wheel rolls at the size it is drawn and
// about its own axle, wheels turn as far as their vehicle goes, and the worker's legs swing
// while he walks and hang still when he stops.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <glm/geometric.hpp>
#include <memory>
#include <string>

#include "engine/content.hpp"
#include "engine/engine.hpp"
#include "engine/limb_swing.hpp"
#include "engine/path_follower.hpp"
#include "engine/rendering.hpp"
#include "engine/wheel_spin.hpp"
#include "level/GameManager.hpp"
#include "support/shipped_game.hpp"
#include "support/test_app.hpp"

namespace {

// Loads the shipped game's play scene and measures wheels and limbs on the objects in it. The
// tests pick a level with play(), step time with frames(), and gather components with all(), which
// relies on each() to walk an object tree. What they find belongs to the loaded scene, so the
// scene has to be loaded before anything is looked up.
class ShippedShapes : public ::testing::Test, protected rstest::ShippedGame {
protected:
    void play(int level) {
        engine->store().setInt("Level_No", level);
        engine->loadSceneNow("GamePlay");
        object("GameManager").getComponent<railsite::GameManager>()->GM_Function("Got_It");
    }
    // A step is 0.02 seconds, so 25 frames are half a second and 100 are two seconds.
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine->frame(0.02f);
    }
    static void each(const rs::GameObject& o, const std::function<void(const rs::GameObject&)>& f) {
        f(o);
        for (auto& c : o.children()) each(*c, f);
    }
    template <class T>
    std::vector<T*> all(const rs::GameObject& under) {
        std::vector<T*> out;
        // Parents come before their children and inactive objects are not skipped, so a repeated
        // walk over an unchanged tree gives the same order. An object adds at most one entry.
        each(under, [&](const rs::GameObject& o) {
            if (auto* t = o.getComponent<T>()) out.push_back(t);
        });
        return out;
    }
};

TEST_F(ShippedShapes, EveryTurningWheelRollsAtTheSizeItIsDrawnAboutItsAxle) {
    engine->loadSceneNow("GamePlay");
    int wheels = 0;
    for (auto& root : engine->scene()->roots())
        for (rs::WheelSpin* spin : all<rs::WheelSpin>(*root)) {
            // The wheel's tyre: the widest cylinder on the wheel's object or just below it.
            const rs::GameObject& w = spin->gameObject();
            const rs::GameObject* tyre = nullptr;
            float radius = 0;
            auto consider = [&](const rs::GameObject& o) {
                auto* m = o.getComponent<rs::MeshRenderer>();
                if (!m || m->mesh != "cylinder") return;
                // Column 0 of the world matrix is as long as the object's world scale along x,
                // which is taken as the cylinder's diameter: a length of 0.8 gives a radius of
                // 0.4.
                const float r = glm::length(glm::vec3(o.worldMatrix()[0])) / 2;
                if (r > radius) radius = r, tyre = &o;
            };
            consider(w);
            for (auto& c : w.children()) consider(*c);
            ASSERT_NE(tyre, nullptr) << w.path() << " turns but draws no cylinder";
            EXPECT_NEAR(spin->radius, radius, radius * 0.05f) << w.path();
            // Both directions are compared in world space, the tyre's being its cylinder's y axis.
            // The absolute value below lets them point opposite ways, and 0.999 allows about 2.6
            // degrees between them.
            const rs::Vec3 axle = glm::normalize(w.rotation() * spin->axis);
            const rs::Vec3 drawn = glm::normalize(glm::vec3(tyre->worldMatrix()[1]));
            EXPECT_GT(std::abs(glm::dot(axle, drawn)), 0.999f) << w.path() << " turns off its axle";
            ++wheels;
        }
    // Without this, a scene with no turning wheel would pass, since the loop would check nothing.
    EXPECT_GT(wheels, 0);
}

TEST_F(ShippedShapes, WheelsTurnAsFarAsTheirVehicleGoes) {
    struct Run {
        int level;
        const char* vehicle;
        bool onPath;  // a path follower moves it, else the throttle
    };
    for (const Run run : {Run{4, "Level4/Truck", false}, Run{11, "Level11/Trains/Train2", true}}) {
        SCOPED_TRACE(run.vehicle);
        play(run.level);
        frames(25);
        rs::GameObject& vehicle = object(run.vehicle);
        const auto spins = all<rs::WheelSpin>(vehicle);
        ASSERT_FALSE(spins.empty());
        std::vector<float> before;
        // The settling frames may already have turned the wheels, so only the difference from here
        // on is compared.
        for (auto* s : spins) before.push_back(s->turned());
        const rs::Vec3 from = vehicle.position();
        if (run.onPath) {
            auto* f = vehicle.getComponent<rs::PathFollower>();
            f->setSpeed(8);
            f->setEnabled(true);
        } else {
            engine->input().throttle = 1;
        }
        frames(100);
        const float travelled = glm::length(vehicle.position() - from);
        ASSERT_GT(travelled, 3.0f);
        for (std::size_t i = 0; i < spins.size(); ++i) {
            // Rolling turns a wheel by distance over radius: 4 units on a radius of 0.5 are 8
            // radians, about 458 degrees. The distance is the straight line between start and end,
            // so the run has to be nearly straight to stay within the tenth allowed.
            const float degrees = std::abs(spins[i]->turned() - before[i]);
            EXPECT_NEAR(degrees, glm::degrees(travelled / spins[i]->radius), 0.1f * degrees)
                << spins[i]->gameObject().path();
        }
    }
}

TEST_F(ShippedShapes, TheWorkersLegsSwingWhileHeWalksAndHangStillWhenHeStops) {
    play(9);
    frames(10);
    auto limbs = all<rs::LimbSwing>(object("Level9/Worker"));
    ASSERT_EQ(limbs.size(), 4u) << "two arms and two legs";
    engine->input().leftJoystick = {0, 1};
    float widest = 0;
    for (int i = 0; i < 60; ++i) {
        // Stepping one frame at a time catches the peak of the swing; a single reading could fall
        // where the leg passes through the middle.
        frames(1);
        widest = std::max(widest, std::abs(limbs[0]->angle()));
    }
    EXPECT_GT(widest, 15.0f);
    engine->input().leftJoystick = {0, 0};
    frames(100);
    for (auto* l : limbs) EXPECT_EQ(l->angle(), 0.0f) << l->gameObject().path();
}

}  // namespace

// Wheels that roll as far as they travel, and limbs that swing with the walking speed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>

#include "engine/game_object.hpp"
#include "engine/limb_swing.hpp"
#include "engine/wheel_spin.hpp"
#include "support/test_app.hpp"

namespace {

rs::Vec3 worldPoint(const rs::GameObject& o, rs::Vec3 local) {
    return rs::Vec3(o.worldMatrix() * glm::vec4(local, 1));
}

// A vehicle at the origin with one wheel of radius 1 half a metre up; the test moves the vehicle.
struct WheelCase {
    const char* what;
    float heading;          // the vehicle's turn about Y, degrees
    rs::Vec3 wheelEuler;    // how the wheel's object is turned on the vehicle
    rs::Vec3 axle;          // the wheel's axle in its own axes
    rs::Vec3 travel;        // world movement, spread over the frames
    bool hiddenWhileMoved;  // hidden while it moves, shown again after
    rs::Vec3 topGoesTo;     // where the rim point that started on top ends up (world direction)
};

class Wheels : public ::testing::TestWithParam<WheelCase> {};

TEST_P(Wheels, TurnByTheDistanceRolledOverTheRadius) {
    const WheelCase& c = GetParam();
    rs::GameObject* truck = nullptr;
    rs::GameObject* wheel = nullptr;
    rstest::TestApp app({[&](rs::Scene& s) {
        truck = &s.addRoot("Truck");
        truck->setLocalEulerAngles({0, c.heading, 0});
        wheel = &truck->addChild("Wheel");
        wheel->setLocalPosition({0, 0.5f, 0});
        wheel->setLocalEulerAngles(c.wheelEuler);
        auto& spin = wheel->addComponent<rs::WheelSpin>();
        spin.axis = c.axle;
        spin.radius = 1;
    }});
    app.load();
    // The rim point now on top, in the wheel's own axes.
    const rs::Vec3 centre = wheel->position();
    const rs::Vec3 topLocal = rs::Vec3(glm::inverse(wheel->worldMatrix()) * glm::vec4(centre + rs::Vec3(0, 1, 0), 1));
    app.frames(1);
    if (c.hiddenWhileMoved) truck->setActive(false);
    constexpr int kFrames = 30;
    for (int i = 0; i < kFrames; ++i) {
        truck->setPosition(truck->position() + c.travel / float(kFrames));
        app.frames(1);
    }
    truck->setActive(true);
    app.frames(2);
    const rs::Vec3 rim = worldPoint(*wheel, topLocal) - wheel->position();
    EXPECT_NEAR(rim.x, c.topGoesTo.x, 1e-3) << c.what;
    EXPECT_NEAR(rim.y, c.topGoesTo.y, 1e-3) << c.what;
    EXPECT_NEAR(rim.z, c.topGoesTo.z, 1e-3) << c.what;
}

constexpr float kQuarter = glm::half_pi<float>();  // a quarter turn of a wheel of radius 1

INSTANTIATE_TEST_SUITE_P(
    Rolling, Wheels,
    ::testing::Values(
        WheelCase{"forward a quarter turn: the top goes ahead", 0, {0, 0, 0}, {1, 0, 0}, {0, 0, kQuarter}, false, {0, 0, 1}},
        WheelCase{"backward: the top goes back", 0, {0, 0, 0}, {1, 0, 0}, {0, 0, -kQuarter}, false, {0, 0, -1}},
        WheelCase{"half a turn puts the top at the bottom", 0, {0, 0, 0}, {1, 0, 0}, {0, 0, 2 * kQuarter}, false, {0, -1, 0}},
        WheelCase{"still: it stays", 0, {0, 0, 0}, {1, 0, 0}, {0, 0, 0}, false, {0, 1, 0}},
        WheelCase{"pushed along its axle: it stays", 0, {0, 0, 0}, {1, 0, 0}, {3, 0, 0}, false, {0, 1, 0}},
        WheelCase{"lifted straight up: it stays", 0, {0, 0, 0}, {1, 0, 0}, {0, 2, 0}, false, {0, 1, 0}},
        WheelCase{"heading +X and driving that way", 90, {0, 0, 0}, {1, 0, 0}, {kQuarter, 0, 0}, false, {1, 0, 0}},
        WheelCase{"a cylinder laid on its side rolls about its own Y", 0, {0, 0, 90}, {0, 1, 0}, {0, 0, kQuarter}, false,
                  {0, 0, 1}},
        WheelCase{"moved while hidden: it does not turn", 0, {0, 0, 0}, {1, 0, 0}, {0, 0, kQuarter}, true, {0, 1, 0}}));

TEST(WheelSpinContent, RefusesARadiusOrAxleThatCannotRoll) {
    auto app = rstest::TestApp::fromContent({
        {"scenes.json", R"({"scenes": [{"name": "S", "file": "s.json"}]})"},
        {"s.json", R"({"objects": [{"name": "Wheel", "components": [
            {"type": "WheelSpin", "radius": 0, "axis": [0, 0, 0]}]}]})"},
    });
    app->load();
    auto* spin = app->scene().findPath("Wheel")->getComponent<rs::WheelSpin>();
    ASSERT_NE(spin, nullptr);
    EXPECT_GT(spin->radius, 0.0f);  // the refused values leave the defaults
    EXPECT_GT(glm::length(spin->axis), 0.0f);
    const auto faults = app->traced("fault");
    EXPECT_TRUE(std::any_of(faults.begin(), faults.end(),
                            [](const std::string& f) { return f.find("radius") != std::string::npos; }))
        << ::testing::PrintToString(faults);
}

// A walker at the origin with a leg hanging from a hip (origin at the hip, foot 1 m below).
class Limbs : public ::testing::Test {
protected:
    Limbs()
        : app({[this](rs::Scene& s) {
              walker = &s.addRoot("Walker");
              auto& figure = walker->addChild("Figure");
              for (int i = 0; i < 2; ++i) {
                  auto& hip = figure.addChild(i == 0 ? "LegL" : "LegR");
                  hip.setLocalPosition({i == 0 ? -0.1f : 0.1f, 0.9f, 0});
                  legs[i] = &hip.addComponent<rs::LimbSwing>();
                  legs[i]->body = rs::Ref<rs::GameObject>(walker);
                  legs[i]->amplitude = 30;
                  legs[i]->fullSpeed = 2;
                  legs[i]->stride = 1.2f;
                  legs[i]->phase = i == 0 ? 0.0f : 180.0f;
              }
          }}) {
        app.load();
        app.frames(1);
    }
    // How far the foot hangs forward of straight down, in degrees (the leg's swing).
    float swing(int leg) const {
        const rs::GameObject& hip = legs[leg]->gameObject();
        const rs::Vec3 foot = worldPoint(hip, {0, -1, 0}) - hip.position();
        return glm::degrees(std::atan2(foot.z, -foot.y));
    }
    /// Walks along +Z (or up, when `climb`) at `speed` for `seconds`; returns the widest swing
    /// of the left leg seen in the last second of it.
    float walk(float speed, float seconds, bool climb = false) {
        float widest = 0;
        const int frames = int(seconds / 0.02f);
        for (int i = 0; i < frames; ++i) {
            const rs::Vec3 step = climb ? rs::Vec3(0, speed * 0.02f, 0) : rs::Vec3(0, 0, speed * 0.02f);
            walker->setPosition(walker->position() + step);
            app.frames(1);
            if (i >= frames - 50) widest = std::max(widest, std::abs(swing(0)));
        }
        return widest;
    }
    rs::GameObject* walker = nullptr;
    rs::LimbSwing* legs[2] = {nullptr, nullptr};
    rstest::TestApp app;
};

TEST_F(Limbs, SwingWiderWithSpeedUpToTheirAmplitude) {
    struct Pace {
        float speed;
        float widest;
    };
    for (const Pace p : {Pace{0, 0}, Pace{0.5f, 7.5f}, Pace{1, 15}, Pace{2, 30}, Pace{6, 30}}) {
        EXPECT_NEAR(walk(p.speed, 3), p.widest, 1.5) << "at " << p.speed << " m/s";
    }
}

TEST_F(Limbs, SwingAgainstEachOtherAndSettleToRestWhenTheWalkerStops) {
    walk(2, 2);
    for (int i = 0; i < 20; ++i) {
        walk(2, 0.02f);
        EXPECT_NEAR(swing(0), -swing(1), 0.05);
    }
    // Stopped: the swing dies away without a jump and the legs hang where they began.
    float before = swing(0);
    float largestStep = 0;
    for (int i = 0; i < 75; ++i) {
        app.frames(1);
        largestStep = std::max(largestStep, std::abs(swing(0) - before));
        before = swing(0);
    }
    EXPECT_LT(largestStep, 5.0f);
    EXPECT_NEAR(swing(0), 0, 0.05);
    EXPECT_NEAR(swing(1), 0, 0.05);
    EXPECT_EQ(legs[0]->angle(), 0.0f);
}

TEST_F(Limbs, KeepAnEvenSwingWhenTheWalkerMovesOnlyEverySecondFrame) {
    // Physics may tick less often than frames are drawn: frames without a move between them.
    for (int i = 0; i < 100; ++i) {
        if (i % 2 == 0) walker->setPosition(walker->position() + rs::Vec3(0, 0, 2 * 2 * 0.02f));
        app.frames(1);
    }
    float widest = 0;
    for (int i = 0; i < 100; ++i) {
        if (i % 2 == 0) walker->setPosition(walker->position() + rs::Vec3(0, 0, 2 * 2 * 0.02f));
        app.frames(1);
        widest = std::max(widest, std::abs(swing(0)));
    }
    EXPECT_NEAR(widest, 30, 2) << "at 2 m/s on average the swing is as wide as at a steady 2 m/s";
}

TEST_F(Limbs, HangStillWhileTheWalkerOnlyRisesOrTimeStands) {
    EXPECT_NEAR(walk(2, 2, /*climb=*/true), 0, 0.01);
    walk(2, 1);
    app.engine().setTimeScale(0);
    const float held = swing(0);
    walk(2, 0.5f);
    EXPECT_NEAR(swing(0), held, 1e-3);
}

}  // namespace

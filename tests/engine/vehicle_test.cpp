// The vehicle controller: driving under throttle, standing still when kinematic, steering
// through the run-wide control style, braking.
#include "engine/vehicle.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/physics.hpp"
#include "engine/script.hpp"
#include "engine/wheel_spin.hpp"
#include "support/test_app.hpp"

namespace {

using rs::Vec3;

/// A truck standing on a wide static slab whose top is at y = 0.
struct Yard {
    /// `fit` adds parts to the truck before the scene loads.
    explicit Yard(std::function<void(rs::GameObject&)> fit = {})
        : app({[fit](rs::Scene& s) {
              auto& ground = s.addRoot("Ground");
              ground.setLocalPosition({0, -0.5f, 0});
              ground.addComponent<rs::BoxCollider>().size = {400, 1, 400};
              auto& truck = s.addRoot("Truck");
              truck.setLocalPosition({0, 0.05f, 0});
              auto& body = truck.addComponent<rs::BoxCollider>();
              body.size = {2, 1, 4};
              body.center = {0, 1, 0};
              truck.addComponent<rs::RigidBody>().mass = 1200;
              truck.addComponent<rs::VehicleController>();
              if (fit) fit(truck);
          }}) {
        app.load();
        app.run(1);  // settle on the springs
    }
    rs::GameObject& truck() { return *app.scene().findPath("Truck"); }
    rs::VehicleController& controller() { return *truck().getComponent<rs::VehicleController>(); }
    rs::RigidBody& body() { return *truck().getComponent<rs::RigidBody>(); }
    rs::Input& input() { return app.engine().input(); }
    rstest::TestApp app;
};

}  // namespace

TEST(Vehicle, StandsOnItsWheelsAndDrivesForwardUnderThrottle) {
    Yard y;
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(y.controller().wheelOnGround(i)) << i;
    const Vec3 rest = y.truck().position();
    EXPECT_NEAR(rest.y, 0, 0.15f);  // the springs hold the origin about on the ground
    y.app.run(1);
    EXPECT_LT(glm::length(y.truck().position() - rest), 0.02f);

    y.input().throttle = 1;
    y.app.run(2);
    const Vec3 p = y.truck().position();
    EXPECT_GT(p.z, 5);
    EXPECT_NEAR(p.x, 0, 0.2f);
    EXPECT_GT(y.controller().speed(), 5);
    EXPECT_LE(y.controller().speed(), y.controller().maxSpeed + 0.5f);

    // Braking stops it sooner than coasting would.
    y.input().throttle = 0;
    y.input().brake = true;
    y.app.run(2);
    EXPECT_LT(std::abs(y.controller().speed()), 0.3f);

    y.input().brake = false;
    y.input().throttle = -1;
    const float z = y.truck().position().z;
    y.app.run(1.5);
    EXPECT_LT(y.truck().position().z, z - 1);
    EXPECT_LT(y.controller().speed(), 0);
}

TEST(Vehicle, AKinematicVehicleStandsStillUnderThrottleAndDrivesWhenReleased) {
    Yard y;
    y.body().setKinematic(true);
    y.input().throttle = 1;
    const Vec3 held = y.truck().position();
    y.app.run(1.5);
    EXPECT_EQ(y.truck().position(), held);

    y.body().setKinematic(false);
    y.app.run(1.5);
    EXPECT_GT(y.truck().position().z, held.z + 2);
}

TEST(Vehicle, SteeringComesFromTheRunWideControlStyle) {
    struct Case {
        const char* name;
        int style;
        float steering;
        float tilt;
        int side;  // -1 toward -X, 0 straight on, 1 toward +X
        int rightButtonsHeld = 0;  // on-screen RIGHT buttons held
    };
    const std::vector<Case> cases = {
        {"touch buttons steer right", 0, 1, 0, 1},
        {"touch buttons ignore tilt", 0, 0, 1, 0},
        {"tilt steers right", 1, 0, 1, 1},
        {"tilt ignores the steering input", 1, 1, -1, -1},
        {"steering wheel steers left", 2, -1, 0, -1},
        {"the on-screen RIGHT steers in the tilt style too", 1, 0, 0, 1, 1},
        {"the on-screen RIGHT and the tilt add up", 1, 0, -1, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Yard y;
        y.app.engine().controlStyle = c.style;
        y.input().steering = c.steering;
        y.input().tilt = c.tilt;
        y.input().driveButtons.right = c.rightButtonsHeld;
        y.input().throttle = 1;
        y.app.run(2);
        const float x = y.truck().position().x;
        if (c.side == 0)
            EXPECT_NEAR(x, 0, 0.2f);
        else
            EXPECT_GT(x * static_cast<float>(c.side), 1.0f);
    }
}

TEST(Vehicle, SteeredWheelModelsPointWhereTheFrontWheelsSteerAndTheRearOnesStayStraight) {
    // A cylinder laid on its side, as the machines' wheels are: it rolls about its own Y.
    const auto wheel = [](rs::GameObject& truck, const char* name, float z, bool steers) {
        auto& w = truck.addChild(name);
        w.setLocalPosition({1, 0.4f, z});
        w.setLocalEulerAngles({0, 0, 90});
        auto& spin = w.addComponent<rs::WheelSpin>();
        spin.axis = {0, 1, 0};
        spin.radius = 0.4f;
        spin.steers = steers;
    };
    // Which way a wheel rolls, seen in the truck's axes: up crossed with its axle.
    const auto heading = [](const rs::GameObject& w) {
        const Vec3 axle = glm::inverse(w.parent()->rotation()) * (w.rotation() * Vec3(0, 1, 0));
        const Vec3 ahead = glm::normalize(glm::cross(Vec3(0, 1, 0), axle));
        return glm::degrees(std::atan2(ahead.x, ahead.z));
    };
    struct Case {
        const char* name;
        float steering;
    };
    for (const Case& c : {Case{"steered to +X", 1}, Case{"steered to -X", -1}, Case{"half lock", 0.5f}}) {
        SCOPED_TRACE(c.name);
        Yard y([&](rs::GameObject& truck) {
            wheel(truck, "Front", 1.3f, true);
            wheel(truck, "Rear", -1.3f, false);
        });
        y.input().steering = c.steering;
        y.input().throttle = 1;
        y.app.run(1.5);
        const rs::GameObject& front = *y.truck().findChild("Front");
        const rs::GameObject& rear = *y.truck().findChild("Rear");
        const float lock = c.steering * y.controller().maxSteerAngle;
        EXPECT_NEAR(y.controller().steeringAngle(), lock, 1e-3f);
        // The front wheel rolls the way it points, not only the way the body goes.
        EXPECT_NEAR(std::abs(heading(front)), std::abs(lock), 0.5f);
        EXPECT_NEAR(std::abs(heading(rear)), 0, 0.5f);
        // It points to the side the truck turns to.
        EXPECT_GT(y.truck().position().x * heading(front), 0);

        y.input().steering = 0;
        y.app.run(0.2);
        EXPECT_NEAR(heading(front), 0, 0.5f);
        // It kept rolling while it steered.
        EXPECT_GT(std::abs(front.getComponent<rs::WheelSpin>()->turned()), 90);
    }
}

TEST(Vehicle, AVehicleWithoutARigidBodyIsAContentFault) {
    rstest::TestApp app({[](rs::Scene& s) { s.addRoot("Cart").addComponent<rs::VehicleController>(); }});
    app.load();
    app.engine().input().throttle = 1;
    app.run(0.2);
    int faults = 0;
    for (const auto& e : app.engine().trace().entries())
        if (e.kind == "fault" && e.text.find("Cart") != std::string::npos &&
            e.text.find("rigid body") != std::string::npos)
            ++faults;
    EXPECT_EQ(faults, 1);
    EXPECT_EQ(app.scene().findPath("Cart")->position(), Vec3(0));
}

namespace {

// Writes down the collisions its vehicle has, by the other object's name.
class CrashProbe : public rs::Script {
public:
    std::vector<std::string> hits;
    void onCollisionEnter(rs::Collider& c) override { hits.push_back(c.gameObject().name()); }
    static void describe(rs::TypeBuilder<CrashProbe>&) {}
};

/// A truck whose body collider sits on a child object, and a solid cone box ahead of it.
struct ConeRoad {
    ConeRoad()
        : app({[](rs::Scene& s) {
              auto& ground = s.addRoot("Ground");
              ground.setLocalPosition({0, -0.5f, 0});
              ground.addComponent<rs::BoxCollider>().size = {400, 1, 400};
              auto& truck = s.addRoot("Truck");
              truck.setLocalPosition({0, 0.05f, 0});
              auto& cab = truck.addChild("Cab");
              auto& body = cab.addComponent<rs::BoxCollider>();
              body.size = {2, 1, 4};
              body.center = {0, 1, 0};
              truck.addComponent<rs::RigidBody>().mass = 1200;
              truck.addComponent<rs::VehicleController>();
              truck.addComponent<CrashProbe>();
              auto& cone = s.addRoot("Cone");
              cone.setLocalPosition({0, 0.75f, 12});
              cone.addComponent<rs::BoxCollider>().size = {3, 1.5f, 1};
          }}) {
        app.load();
        app.run(1);
    }
    rs::GameObject& truck() { return *app.scene().findPath("Truck"); }
    rs::BoxCollider& cone() { return *app.scene().findPath("Cone")->getComponent<rs::BoxCollider>(); }
    CrashProbe& probe() { return *truck().getComponent<CrashProbe>(); }
    rstest::TestApp app;
};

}  // namespace

RAILSITE_SCRIPT(CrashProbe)

TEST(Vehicle, DrivingIntoASolidBoxReportsOneCollisionToTheVehicleScriptsWhileItPushes) {
    ConeRoad r;
    r.app.engine().input().throttle = 1;
    r.app.run(4);
    EXPECT_EQ(r.probe().hits, std::vector<std::string>{"Cone"});
    EXPECT_LT(r.truck().position().z, 12);  // the box held it back

    // Backed off and driven in again, it is a new collision.
    r.app.engine().input().throttle = -1;
    r.app.run(1);
    r.app.engine().input().throttle = 1;
    r.app.run(3);
    EXPECT_EQ(r.probe().hits, (std::vector<std::string>{"Cone", "Cone"}));
}

TEST(Vehicle, ABoxColliderSwitchedOffStopsBlockingAndReportsNoMore) {
    ConeRoad r;
    r.cone().setEnabled(false);
    r.app.engine().input().throttle = 1;
    r.app.run(4);
    EXPECT_TRUE(r.probe().hits.empty());
    EXPECT_GT(r.truck().position().z, 16);  // drove through where the box stands
}

// --- coming to rest -----------------------------------------------------------------------

namespace {

struct RestCase {
    const char* name;
    Vec3 at;             // where the truck stands, its origin on the ground
    bool deckIsABody;    // the ground a kinematic body's box rather than a static collider
    float deckTurn;      // the ground turned about Y, degrees
};

class ParkedVehicle : public ::testing::TestWithParam<RestCase> {};


// A vehicle left standing settles on its springs and then stays exactly where it is, frame
// after frame, wherever it stands: far out from the origin too, on a moving body's deck, on a
// ground turned about the up axis.
TEST_P(ParkedVehicle, SettlesAndThenStaysExactlyStill) {
    const RestCase c = GetParam();
    rstest::TestApp app({[&c](rs::Scene& s) {
        auto& ground = s.addRoot("Ground");
        ground.setLocalPosition(c.at + Vec3(0, -0.5f, 0));
        ground.setLocalEulerAngles({0, c.deckTurn, 0});
        ground.addComponent<rs::BoxCollider>().size = {60, 1, 60};
        if (c.deckIsABody) ground.addComponent<rs::RigidBody>().isKinematic = true;
        auto& truck = s.addRoot("Truck");
        truck.setLocalPosition(c.at);
        auto& body = truck.addComponent<rs::BoxCollider>();
        body.size = {2.8f, 0.45f, 7};
        body.center = {0, 0.52f, 0};
        truck.addComponent<rs::RigidBody>().mass = 8;
        auto& v = truck.addComponent<rs::VehicleController>();
        v.wheelRadius = 0.55f;
        v.wheelBase = 4.7f;
        v.track = 2.5f;
    }});
    app.load();
    app.run(4, 1.0f / 60);
    const rs::GameObject& truck = *app.scene().findPath("Truck");
    const Vec3 rest = truck.position();
    const rs::Quat turn = truck.rotation();
    EXPECT_NEAR(rest.y - c.at.y, -9.81f / (4 * 30), 0.002f) << "sunk by its weight on four springs";
    for (int f = 0; f < 60; ++f) {
        app.frames(1, 1.0f / 60);
        ASSERT_EQ(truck.position(), rest) << "frame " << f;
        ASSERT_EQ(truck.rotation(), turn) << "frame " << f;
    }
}

INSTANTIATE_TEST_SUITE_P(Grounds, ParkedVehicle,
                         ::testing::Values(RestCase{"OnASlab", {0, 0, 0}, false, 0},
                                           RestCase{"FarFromTheOrigin", {150, 20, 392}, false, 0},
                                           RestCase{"OnABodysDeck", {0, 0, 0}, true, 0},
                                           RestCase{"OnATurnedGround", {10, 0, -5}, false, 30}),
                         [](const auto& info) { return std::string(info.param.name); });

// Standing still, a vehicle is held where it settled; whatever moves it lets go of it at once:
// the throttle, a script putting it elsewhere, a push.
struct LetGoCase {
    const char* name;
    void (*act)(Yard&);
    Vec3 least;  // it moved at least this far along each axis within a second (0: any way)
};

class HeldVehicle : public ::testing::TestWithParam<LetGoCase> {};

TEST_P(HeldVehicle, LetsGoWhenMoved) {
    const LetGoCase c = GetParam();
    Yard y;
    y.app.run(2);  // standing still long enough to be held
    const Vec3 held = y.truck().position();
    y.app.run(0.5);
    ASSERT_EQ(y.truck().position(), held);
    c.act(y);
    y.app.run(1);
    const Vec3 moved = y.truck().position() - held;
    for (int axis = 0; axis < 3; ++axis) {
        if (c.least[axis] == 0) continue;
        EXPECT_GE(moved[axis] * (c.least[axis] > 0 ? 1 : -1), std::abs(c.least[axis])) << "axis " << axis;
    }
    EXPECT_NEAR(moved.y, 0, 0.05f) << "on its wheels";
}

INSTANTIATE_TEST_SUITE_P(
    Moves, HeldVehicle,
    ::testing::Values(LetGoCase{"Throttle", [](Yard& y) { y.input().throttle = 1; }, {0, 0, 2}},
                      LetGoCase{"Reverse", [](Yard& y) { y.input().throttle = -1; }, {0, 0, -2}},
                      // Put a little aside and a little up: it stays there and drops back onto its wheels.
                      LetGoCase{"PutElsewhere",
                                [](Yard& y) { y.truck().setPosition(y.truck().position() + Vec3(3, 0.3f, 0)); },
                                {2.9f, 0, 0}},
                      LetGoCase{"Pushed", [](Yard& y) { y.body().setVelocity({0, 0, 3}); }, {0, 0, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

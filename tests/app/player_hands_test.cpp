// A scenario's hands: driving and walking commands through the engine's input, `drive to` and
// `walk to` on a small yard, the on-screen drive buttons, and a finger routed to widgets.
#include <gtest/gtest.h>

#include "app/capture.hpp"
#include "app/scenario.hpp"
#include "engine/input.hpp"
#include "support/test_app.hpp"

namespace {

const char* kScenes = R"({ "scenes": [ { "name": "Yard", "file": "yard.json" } ] })";

// Flat ground, a car facing +Z at the origin, a worker beside it, targets all around, the
// overview camera, and drive buttons at the bottom of the screen.
const char* kYard = R"({ "objects": [
  { "name": "Ground", "position": [0, -0.5, 0], "components": [ { "type": "BoxCollider", "size": [400, 1, 400] } ] },
  { "name": "Cam", "position": [0, 30, -10], "components": [ { "type": "Camera" } ] },
  { "name": "Car", "components": [ { "type": "RigidBody", "mass": 5 }, { "type": "VehicleController" },
      { "type": "BoxCollider", "center": [0, 1, 0], "size": [1.8, 1, 4] } ] },
  { "name": "Worker", "position": [20, 0, 0], "components": [ { "type": "CharacterController" } ] },
  { "name": "Ahead", "position": [0, 0, 40] },
  { "name": "Right", "position": [-25, 0, 10] },
  { "name": "Left", "position": [25, 0, 10] },
  { "name": "Behind", "position": [0, 0, -30] },
  { "name": "CloseBeside", "position": [3, 0, 1] },
  { "name": "Far", "position": [0, 0, 150] },
  { "name": "Raised", "position": [0, 8, 20] },
  { "name": "Canvas", "children": [
    { "name": "Gas", "components": [ { "type": "DriveButton", "control": "forward", "anchor": [1, 1], "position": [-100, -100], "size": [120, 120] } ] },
    { "name": "Reverse", "components": [ { "type": "DriveButton", "control": "reverse", "anchor": [1, 1], "position": [-250, -100], "size": [120, 120] } ] },
    { "name": "Brake", "components": [ { "type": "DriveButton", "control": "brake", "anchor": [0, 1], "position": [100, -100], "size": [120, 120] } ] },
    { "name": "Stick", "components": [ { "type": "Joystick", "stick": "left", "anchor": [0.5, 1], "position": [0, -100], "size": [160, 160] } ] }
  ] }
] })";

struct SimResult {
    int status;
    std::string out;
};

class PlayerHands : public ::testing::Test {
protected:
    void SetUp() override {
        dir.write("content/scenes.json", kScenes);
        dir.write("content/yard.json", kYard);
    }
    SimResult sim(const std::string& text) {
        railsite::SimOptions o;
        o.contentDir = dir.path() / "content";
        o.scenarios.push_back(dir.write("s.scn", "load Yard\n" + text));
        rstest::CaptureOutput capture;
        const int status = railsite::runScenarios(o);
        return {status, capture.out()};
    }
    rstest::TempDir dir;
};

struct Case {
    const char* name;
    const char* text;
};

// A trip: the command, then where it must end, checked again a second later (stopped).
struct Trip {
    const char* name;
    const char* go;
    const char* there;
};

TEST_F(PlayerHands, DriveToReachesTargetsAllAroundAndStopsThere) {
    // Right of a car facing +Z is -X. Targets behind and beside it need turning round;
    // the close one lies inside the turning circle, so the car backs up to reach it.
    const Trip trips[] = {
        {"ahead", "drive to Ahead", "expect position Car 0 0 40 within 1.5"},
        {"right", "drive to Right", "expect position Car -25 0 10 within 1.5"},
        {"left", "drive to Left within 3", "expect position Car 25 0 10 within 3"},
        {"behind", "drive to Behind", "expect position Car 0 0 -30 within 1.5"},
        {"inside the turning circle", "drive to CloseBeside within 1", "expect position Car 3 0 1 within 1"},
        {"height does not count", "drive to Raised", "expect position Car 0 0 20 within 1.5"},
    };
    for (const auto& t : trips) {
        SCOPED_TRACE(t.name);
        const std::string there = std::string(t.there) + "\n";
        const SimResult r = sim(std::string(t.go) + "\n" + there + "run 1\n" + there);
        EXPECT_EQ(r.status, 0) << r.out;
    }
}

TEST_F(PlayerHands, WalkToReachesTargetsAllAround) {
    const Trip trips[] = {
        {"ahead", "walk to Left", "expect position Worker 25 0 10 within 1.5"},
        {"behind", "walk to CloseBeside", "expect position Worker 3 0 1 within 1.5"},
        {"close", "walk to Left within 0.3", "expect position Worker 25 0 10 within 0.3"},
    };
    for (const auto& t : trips) {
        SCOPED_TRACE(t.name);
        const std::string there = std::string(t.there) + "\n";
        const SimResult r = sim(std::string(t.go) + "\n" + there + "run 1\n" + there);
        EXPECT_EQ(r.status, 0) << r.out;
    }
}

TEST_F(PlayerHands, NotReachedInTimeFailsSayingWhereItGotTo) {
    SimResult r = sim("drive to Far timeout 2\n");
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find("s.scn:2: expected Car within 1.5 m of Far in 2 s \u2014 saw it at "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" m away after 2 s"), std::string::npos) << r.out;

    // Nothing moves while the game stands still: the try ends without playing out the timeout.
    r = sim("timescale 0\ndrive to Ahead\n");
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find("40 m away when the game stopped (time scale 0)"), std::string::npos) << r.out;

    r = sim("walk to Far within 2 timeout 1\n");
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find("expected Worker within 2 m of Far in 1 s \u2014 saw him at "), std::string::npos) << r.out;
}

TEST_F(PlayerHands, NothingToDriveOrWalkCannotBeCarriedOut) {
    SimResult r = sim("set Car RigidBody.isKinematic true\ndrive to Ahead\n");
    EXPECT_EQ(r.status, 2) << r.out;
    EXPECT_NE(r.out.find("drive to Ahead: no vehicle to drive"), std::string::npos) << r.out;

    r = sim("hide Worker\nwalk to Ahead\n");
    EXPECT_EQ(r.status, 2) << r.out;
    EXPECT_NE(r.out.find("walk to Ahead: no one to walk"), std::string::npos) << r.out;

    r = sim("drive to Nowhere\n");
    EXPECT_EQ(r.status, 2) << r.out;
    EXPECT_NE(r.out.find("no object at Nowhere"), std::string::npos) << r.out;
}

TEST_F(PlayerHands, DriveButtonsAndTheScenariosPedalsAddUp) {
    const Case cases[] = {
        // Held gas drives; letting go and braking stops the car.
        {"gas", "hold Canvas/Gas\nrun 2\nrelease Canvas/Gas\nexpect position Car 0 0 16 within 1.5\n"},
        // Forward pedal with the reverse button held: they cancel out, the car stays.
        {"cancel", "drive 1 0\nhold Canvas/Reverse\nrun 2\nexpect position Car 0 0 0 within 0.1\n"},
        // The brake button holds the car against full throttle.
        {"brake", "hold Canvas/Brake\ndrive 1 0 for 2\nexpect position Car 0 0 0 within 0.1\n"},
        // A held button that is hidden lets go: the car brakes to a stop instead of driving on
        // (a second at 8 m/s² is 4 m, braking from 8 m/s at 12 m/s² 2.7 m more).
        {"hidden", "hold Canvas/Gas\nrun 1\nhide Canvas/Gas\nbrake on\nrun 2\nbrake off\nrun 1\n"
                   "expect position Car 0 0 6.7 within 1.5\n"},
        // A finger on the gas button (bottom right) drives; lifting it lets go (two seconds of
        // gas to the top speed of 12 m/s are 15 m, braking from it 6 m more).
        {"finger", "touch 1180 620\nrun 2\nuntouch\nbrake on\nrun 2\nexpect position Car 0 0 21 within 2\n"},
        // A finger on the on-screen stick walks the worker forward (+Z) while it holds it.
        {"stick", "touch 640 540\nrun 1\nuntouch\nrun 1\nexpect position Worker 20 0 2.5 within 0.1\n"},
        // `for` lets go afterwards.
        {"for", "walk 0 1 for 1\nrun 1\nexpect position Worker 20 0 2.5 within 0.1\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SimResult r = sim(c.text);
        EXPECT_EQ(r.status, 0) << r.out;
    }
}

TEST(DrivingInput, EitherTheDeviceOrTheButtonsDrive) {
    struct Row {
        float throttle, steering;
        bool brake;
        rs::HeldDriveControls held;
        float wantThrottle, wantSteering;
        bool wantBrake;
    };
    const Row rows[] = {
        {0, 0, false, {}, 0, 0, false},
        {0.5f, -0.25f, false, {}, 0.5f, -0.25f, false},
        {0, 0, false, {1, 0, 0, 1, 0}, 1, 1, false},
        {1, -1, false, {2, 0, 0, 1, 0}, 1, 0, false},  // sums clamp; two held buttons count once
        {-1, 0, false, {0, 1, 1, 0, 0}, -1, -1, false},
        {1, 0, false, {0, 1, 0, 0, 0}, 0, 0, false},
        {0, 0, false, {0, 0, 0, 0, 1}, 0, 0, true},
        {0, 0, true, {}, 0, 0, true},
    };
    for (const auto& r : rows) {
        rs::Input in;
        in.driveButtons = r.held;
        in.setDriving(r.throttle, r.steering, r.brake);
        EXPECT_FLOAT_EQ(in.throttle, r.wantThrottle);
        EXPECT_FLOAT_EQ(in.steering, r.wantSteering);
        EXPECT_EQ(in.brake, r.wantBrake);
    }
}

TEST_F(PlayerHands, MalformedHandsAreReportedBeforeAnythingRuns) {
    // {line, message}
    const Case cases[] = {
        {"drive 2 0", "THROTTLE must be from -1 to 1, saw '2'"},
        {"drive 1", "usage: drive THROTTLE STEERING [for SECONDS], or drive to PATH [within METRES] [timeout SECONDS]"},
        {"drive 1 0 during 2", "usage: drive THROTTLE STEERING [for SECONDS]"},
        {"drive 1 0 for -1", "SECONDS must be 0 or more"},
        {"look 0 1.5", "Y must be from -1 to 1, saw '1.5'"},
        {"drive to", "usage: drive to PATH [within METRES] [timeout SECONDS]"},
        {"walk to Ahead within 0", "METRES must be more than 0"},
        {"walk to Ahead timeout 0", "the timeout must be more than 0 seconds"},
        {"drive to Ahead within 1 within 2", "within is given twice"},
        {"drive to Ahead soon", "usage: drive to PATH [within METRES] [timeout SECONDS]"},
        {"brake maybe", "expected on or off, saw 'maybe'"},
        {"tilt -2", "X must be from -1 to 1, saw '-2'"},
        {"touch 1300 10", "a touch is on the 1280x720 screen: X from 0 to 1280, Y from 0 to 720"},
        {"untouch now", "usage: untouch"},
    };
    std::string text;
    for (const auto& c : cases) text += std::string(c.name) + "\n";
    const SimResult r = sim(text);
    EXPECT_EQ(r.status, 2);
    int line = 2;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NE(r.out.find("s.scn:" + std::to_string(line++) + ": " + c.text), std::string::npos) << r.out;
    }
}

}  // namespace

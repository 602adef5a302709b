// Hold-button control codes and the joints that answer them: the excavator and loader
// actuators, the ram halves and the drum spinner.
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "machine_test_support.hpp"
#include "machines/KinematicT.hpp"
#include "machines/MovePosA.hpp"
#include "machines/PointersController.hpp"
#include "machines/Rotate.hpp"
#include "machines/RotatePos1A.hpp"
#include "machines/RotatePos1C.hpp"
#include "machines/RotatePosZ.hpp"
#include "support/test_app.hpp"

using namespace railsite;

namespace {

// Builds small scenes in code, puts a control code in PointersController::counter, advances frames
// and reads back the poses of the joints that answer it. The counter is class-wide and outlives
// scenes, but creating a controller sets it to 0, so a test that holds a code directly writes it
// after load. Hold buttons reach the same counter through bindings. Angles are compared axis by
// axis to 0.001 degrees without wrapping, so an expected -3 has to be written as 357.
void expectAngles(const rs::GameObject& o, rs::Vec3 want, const char* what) {
    const rs::Vec3 got = o.localEulerAngles();
    EXPECT_NEAR(got.x, want.x, 1e-3) << what;
    EXPECT_NEAR(got.y, want.y, 1e-3) << what;
    EXPECT_NEAR(got.z, want.z, 1e-3) << what;
}

// The component name is fixed, so the target must carry a PointersController. The method is looked
// up by its string, and the argument is left empty.
rs::Binding bind(rs::GameObject& target, const char* method) {
    return rs::Binding{rs::Ref<rs::GameObject>(&target), "PointersController", method, {}};
}

}  // namespace

// --- control codes ---------------------------------------------------------------------

TEST(PointersController, EachButtonMethodStoresItsCode) {
    // Filled in by the scene builder, so it may be used only after load has run.
    PointersController* pc = nullptr;
    rstest::TestApp app({[&](rs::Scene& s) { pc = &s.addRoot("Controls").addComponent<PointersController>(); }});
    app.load();
    // The stop method stands last on purpose: it then has to replace code 14. At the front it
    // would pass without doing anything, because creation already left the counter at 0.
    const std::pair<const char*, int> table[] = {{"frontBucketUpContinue", 1},
                                                 {"frontBucketDownContinue", 2},
                                                 {"frontBucketUpTiltContinue", 3},
                                                 {"frontBucketDownTiltContinue", 4},
                                                 {"frontBucketOpen", 5},
                                                 {"frontBucketClose", 6},
                                                 {"ExcivatorOpen", 7},
                                                 {"ExcivatorClose", 8},
                                                 {"ExcivatorOpen1", 9},
                                                 {"ExcivatorClose1", 10},
                                                 {"ExcivatorOpen2", 11},
                                                 {"ExcivatorClose2", 12},
                                                 {"ExcivatorOpen3", 13},
                                                 {"ExcivatorClose3", 14},
                                                 {"stopPostion", 0}};
    for (auto [method, code] : table) {
        mtest::call(*pc, method);
        EXPECT_EQ(PointersController::counter.get(), code) << method;
    }
}

TEST(PointersController, CodeOutlivesASceneLoadUntilAControllerIsCreated) {
    rstest::TestApp app({[](rs::Scene& s) { s.addRoot("Empty"); },
                         [](rs::Scene& s) { s.addRoot("Controls").addComponent<PointersController>(); }});
    // Written before the first load. Scene 0 has no controller, so 7 survives both the load and
    // the frames; scene 1 creates one, and that alone brings the counter back to 0.
    PointersController::counter = 7;
    app.load(0);
    app.frames(2);
    EXPECT_EQ(PointersController::counter.get(), 7);
    app.load(1);
    EXPECT_EQ(PointersController::counter.get(), 0);
}

// Two hold buttons over three joints: two answer code 7 (X), one answers code 9 (Y).
class HoldButtons : public ::testing::TestWithParam<bool> {};

// The parameter chooses which of the two held buttons is let go. Both runs must end the same way,
// since the release handlers do not know which button started the current motion.
TEST_P(HoldButtons, SecondButtonReplacesTheFirstAndEitherReleaseStopsAll) {
    const bool releaseFirst = GetParam();
    rs::HoldButton *raise = nullptr, *swing = nullptr;
    rs::GameObject *boomA = nullptr, *boomB = nullptr, *cab = nullptr;
    rstest::TestApp app({[&](rs::Scene& s) {
        auto& controls = s.addRoot("Controls");
        controls.addComponent<PointersController>();
        raise = &controls.addChild("Raise").addComponent<rs::HoldButton>();
        raise->onPress.push_back(bind(controls, "ExcivatorOpen"));
        raise->onRelease.push_back(bind(controls, "stopPostion"));
        swing = &controls.addChild("Swing").addComponent<rs::HoldButton>();
        swing->onPress.push_back(bind(controls, "ExcivatorOpen1"));
        swing->onRelease.push_back(bind(controls, "stopPostion"));
        auto joint = [&](const char* name, RotatePos1A::RotAxis axis) {
            auto& o = s.addRoot(name);
            auto& a = o.addComponent<RotatePos1A>();
            // Ten degrees a second makes each one-second run below worth 10 degrees, far from the
            // limit of 90, so a joint that stands still was stopped by the code and not by
            // clamping.
            a.speed = 10;
            a.minValue = 0;
            a.maxValue = 90;
            a.target = rs::Ref<rs::GameObject>(&o);
            a.myRotAxis = axis;
            return &o;
        };
        boomA = joint("BoomA", RotatePos1A::RotAxis::XAxis);
        boomB = joint("BoomB", RotatePos1A::RotAxis::XAxis);
        // The only joint on the Y axis. The axis selects the pair of codes a RotatePos1A moves on:
        // 7 and 8 for X, 9 and 10 for Y, 5 and 6 for Z.
        cab = joint("Cab", RotatePos1A::RotAxis::YAxis);
    }});
    app.load();

    raise->pressDown();
    app.run(1.0);
    expectAngles(*boomA, {10, 0, 0}, "both X joints answer code 7");
    expectAngles(*boomB, {10, 0, 0}, "both X joints answer code 7");
    expectAngles(*cab, {0, 0, 0}, "the Y joint waits");

    // The first button is still down here. There is one counter for all the buttons, so writing 9
    // wipes out the 7 and the X joints stop at 10 degrees.
    swing->pressDown();
    app.run(1.0);
    expectAngles(*boomA, {10, 0, 0}, "the second button replaced the first");
    expectAngles(*cab, {0, 10, 0}, "only the second motion runs");

    (releaseFirst ? raise : swing)->release();
    // Both releases are bound to the same stop method, so either one clears the code even though
    // the other button is still held. If the motion went on, the next second would carry a joint
    // to 20 degrees.
    EXPECT_EQ(PointersController::counter.get(), 0);
    app.run(1.0);
    expectAngles(*boomA, {10, 0, 0}, "after a release");
    expectAngles(*cab, {0, 10, 0}, "after a release, the other button still down");
}

INSTANTIATE_TEST_SUITE_P(ReleaseEither, HoldButtons, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "ReleaseFirst" : "ReleaseSecond"; });

// --- RotatePos1A -----------------------------------------------------------------------

struct JointCase {
    // Serves as the test's name suffix as well as the failure message, so it must be unique and
    // hold only characters that GoogleTest accepts in a name.
    const char* name;
    rs::Vec3 rest;  // as content writes it; the joint reads it back in [0, 360)
    float minValue, maxValue;
    RotatePos1A::RotAxis axis;
    int code;
    // The 0.02 second cases allow only 0.2 degrees of travel at speed 10, so a larger change there
    // proves a jump onto a limit.
    double seconds;
    rs::Vec3 expected;
};

class SingleAxisJoint : public ::testing::TestWithParam<JointCase> {};

TEST_P(SingleAxisJoint, TurnsWithinItsLimits) {
    const JointCase& c = GetParam();
    rs::GameObject* joint = nullptr;
    rstest::TestApp app({[&](rs::Scene& s) {
        s.addRoot("Controls").addComponent<PointersController>();
        joint = &s.addRoot("Joint");
        // The rest pose is set during building because the joint works from a pose it has stored
        // by the end of the load. Turning the object afterwards does not change where the joint
        // continues from.
        joint->setLocalEulerAngles(c.rest);
        auto& a = joint->addComponent<RotatePos1A>();
        a.speed = 10;
        a.minValue = c.minValue;
        a.maxValue = c.maxValue;
        a.target = rs::Ref<rs::GameObject>(joint);
        a.myRotAxis = c.axis;
    }});
    app.load();
    PointersController::counter = c.code;
    app.run(c.seconds);
    expectAngles(*joint, c.expected, c.name);
}

using Axis = RotatePos1A::RotAxis;
// Raising from 20 for 10 seconds would reach 120 and is clamped to 60; limits given as 60 and 10
// behave as 10 and 60. Unlike the loader arm, a joint outside its range is put on the nearest
// limit by either code. A rest of -20 is read as 340, so limits of 300 and 350 let it rise to 350
// or fall to 330. With limits of -40 and -10, the same 340 lies above both and lands on -10, which
// reads back as 350.
INSTANTIATE_TEST_SUITE_P(
    Cases, SingleAxisJoint,
    ::testing::Values(
        JointCase{"RaisingStopsOnTheUpperLimit", {20, 0, 0}, 10, 60, Axis::XAxis, 7, 10, {60, 0, 0}},
        JointCase{"LoweringStopsOnTheLowerLimit", {20, 0, 0}, 10, 60, Axis::XAxis, 8, 10, {10, 0, 0}},
        JointCase{"LimitsInTheWrongOrderRaise", {20, 0, 0}, 60, 10, Axis::XAxis, 7, 10, {60, 0, 0}},
        JointCase{"LimitsInTheWrongOrderLower", {20, 0, 0}, 60, 10, Axis::XAxis, 8, 10, {10, 0, 0}},
        JointCase{"BelowTheLowerLimitJumpsOnItWhenRaised", {5, 0, 0}, 10, 60, Axis::XAxis, 7, 0.02, {10, 0, 0}},
        JointCase{"BelowTheLowerLimitJumpsOnItWhenLowered", {5, 0, 0}, 10, 60, Axis::XAxis, 8, 0.02, {10, 0, 0}},
        JointCase{"AboveTheUpperLimitJumpsOnItWhenRaised", {80, 0, 0}, 10, 60, Axis::XAxis, 7, 0.02, {60, 0, 0}},
        JointCase{"AboveTheUpperLimitJumpsOnItWhenLowered", {80, 0, 0}, 10, 60, Axis::XAxis, 8, 0.02, {60, 0, 0}},
        JointCase{"RestAtMinus20ReadsAs340", {-20, 0, 0}, 300, 350, Axis::XAxis, 7, 1, {350, 0, 0}},
        JointCase{"RestAtMinus20LowersFrom340", {-20, 0, 0}, 300, 350, Axis::XAxis, 8, 1, {330, 0, 0}},
        JointCase{"NegativeLimitsPinTheJointAtZero", {-20, 0, 0}, -40, -10, Axis::XAxis, 7, 0.02, {350, 0, 0}},
        JointCase{"YAxisRaise", {0, 20, 0}, 0, 90, Axis::YAxis, 9, 1, {0, 30, 0}},
        JointCase{"YAxisLower", {0, 20, 0}, 0, 90, Axis::YAxis, 10, 1, {0, 10, 0}},
        JointCase{"ZAxisRaise", {0, 0, 20}, 0, 90, Axis::ZAxis, 5, 1, {0, 0, 30}},
        JointCase{"ZAxisLower", {0, 0, 20}, 0, 90, Axis::ZAxis, 6, 1, {0, 0, 10}},
        JointCase{"ACodeOfAnotherAxisLeavesThePose", {20, 0, 0}, 0, 90, Axis::XAxis, 9, 1, {20, 0, 0}},
        JointCase{"LoaderCodesMoveNothing", {20, 0, 0}, 0, 90, Axis::XAxis, 1, 1, {20, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// Separates writing the pose from moving it: a RotatePos1A writes on the codes of all three axes
// but turns only on those of its own.
TEST(SingleAxisJoint, RewritesItsStoredPoseOnlyWhileOneOfItsCodesIsHeld) {
    rs::GameObject* joint = nullptr;
    rstest::TestApp app({[&](rs::Scene& s) {
        s.addRoot("Controls").addComponent<PointersController>();
        joint = &s.addRoot("Joint");
        joint->setLocalEulerAngles({20, 0, 0});
        auto& a = joint->addComponent<RotatePos1A>();
        a.speed = 10;
        a.maxValue = 90;
        a.target = rs::Ref<rs::GameObject>(joint);
        a.myRotAxis = Axis::XAxis;
    }});
    app.load();
    joint->setLocalEulerAngles({0, 45, 0});  // something else turned it
    PointersController::counter = 11;
    app.frames(3);
    expectAngles(*joint, {0, 45, 0}, "code 11 is not one of its codes");
    PointersController::counter = 10;  // the Y code: this X joint only rewrites its pose
    // One frame is enough: all three angles come from the stored pose, so the foreign 45 on Y
    // disappears along with X returning to 20.
    app.frames(1);
    expectAngles(*joint, {20, 0, 0}, "stored pose written back");
}

// --- RotatePosZ ------------------------------------------------------------------------

struct BucketCase {
    const char* name;
    RotatePosZ::RotAxis axis;
    float rest;  // on the joint's own axis
    float minValue, maxValue;
    int code;
    // The loaded flag as set just before the code is held, and as expected one second later.
    // Starting from both values tells "leaves it alone" apart from "sets it".
    bool before, after;
    const char* line;  // console line expected, or nullptr for none
};

class ExcavatorBucket : public ::testing::TestWithParam<BucketCase> {};

TEST_P(ExcavatorBucket, LoadedFlagFollowsTheXWindow) {
    const BucketCase& c = GetParam();
    rs::GameObject* joint = nullptr;
    rstest::TestApp app({[&](rs::Scene& s) {
        s.addRoot("Controls").addComponent<PointersController>();
        joint = &s.addRoot("Bucket");
        rs::Vec3 rest{0, 0, 0};
        // The axis value is used as a vector index, so the enumerators must keep the order X, Y, Z
        // starting at 0.
        rest[static_cast<int>(c.axis)] = c.rest;
        joint->setLocalEulerAngles(rest);
        auto& a = joint->addComponent<RotatePosZ>();
        a.speed = 20;
        a.minValue = c.minValue;
        a.maxValue = c.maxValue;
        a.target = rs::Ref<rs::GameObject>(joint);
        a.myRotAxis = c.axis;
    }});
    // Set to true before the load, so that finding it false afterwards proves the creation cleared
    // it. The case's own starting value must therefore wait until after the load.
    RotatePosZ::ExcivatorBucket = true;
    app.load();
    EXPECT_FALSE(RotatePosZ::ExcivatorBucket.get()) << "creation clears the flag";
    RotatePosZ::ExcivatorBucket = c.before;
    PointersController::counter = c.code;
    app.run(1.0);
    EXPECT_EQ(RotatePosZ::ExcivatorBucket.get(), c.after) << c.name;
    for (const char* line : {"load", "Unload"}) {
        // Both lines are checked in every case, so a loading case also fails on a stray unload.
        // The trace lookup has to match whole lines, because "Unload" contains "load".
        const bool want = c.line && std::string(c.line) == line;
        EXPECT_EQ(mtest::traced(app.engine(), "console", line) > 0, want) << c.name << ": " << line;
    }
}

using ZAxis = RotatePosZ::RotAxis;
// One second at speed 20 gives 20 degrees. Raising sets the flag within 290 to 350, edges
// included: 280 reaches 300, and 275 stops on its limit of 290 and still loads. From 352 the joint
// ends at 359, outside the window, and the flag keeps its value. Lowering clears it only below
// 290: 300 falls to 280, whereas a limit of 290 stops it on the edge and changes nothing. Joints
// on Y and Z leave the flag alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExcavatorBucket,
    ::testing::Values(BucketCase{"RaisingThrough290Loads", ZAxis::XAxis, 280, 0, 359, 11, false, true, "load"},
                      BucketCase{"RaisingOnto290Loads", ZAxis::XAxis, 275, 0, 290, 11, false, true, "load"},
                      BucketCase{"RaisingOnto350Loads", ZAxis::XAxis, 340, 0, 350, 11, false, true, "load"},
                      BucketCase{"RaisingAbove350DoesNotLoad", ZAxis::XAxis, 352, 0, 359, 11, false, false, nullptr},
                      BucketCase{"RaisingAbove350KeepsALoad", ZAxis::XAxis, 352, 0, 359, 11, true, true, nullptr},
                      BucketCase{"LoweringBelow290Unloads", ZAxis::XAxis, 300, 0, 359, 12, true, false, "Unload"},
                      BucketCase{"LoweringOnto290KeepsTheLoad", ZAxis::XAxis, 300, 290, 359, 12, true, true, nullptr},
                      BucketCase{"LoweringOnto290KeepsNoLoad", ZAxis::XAxis, 300, 290, 359, 12, false, false, nullptr},
                      BucketCase{"YAxisNeverLoads", ZAxis::YAxis, 280, 0, 359, 11, false, false, nullptr},
                      BucketCase{"ZAxisNeverUnloads", ZAxis::ZAxis, 300, 0, 359, 12, true, true, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ExcavatorBucket, JointClampsAndOnlyItsOwnCodesMoveIt) {
    rs::GameObject* joint = nullptr;
    rstest::TestApp app({[&](rs::Scene& s) {
        s.addRoot("Controls").addComponent<PointersController>();
        joint = &s.addRoot("Stick");
        joint->setLocalEulerAngles({0, 0, 30});
        auto& a = joint->addComponent<RotatePosZ>();
        a.speed = 20;
        a.minValue = 50;  // limits in the wrong order
        a.maxValue = 10;
        a.target = rs::Ref<rs::GameObject>(joint);
        a.myRotAxis = ZAxis::ZAxis;
    }});
    app.load();
    PointersController::counter = 7;
    app.run(1.0);
    expectAngles(*joint, {0, 0, 30}, "code 7 is not its code");
    // RotatePosZ takes 11 and 12 on the Z axis just as it does on X, unlike RotatePos1A, where the
    // axis selects the codes. Five seconds are worth 100 degrees, enough to reach either limit
    // from anywhere in the range.
    PointersController::counter = 11;
    app.run(5.0);
    expectAngles(*joint, {0, 0, 50}, "clamped on the upper limit");
    PointersController::counter = 12;
    app.run(5.0);
    expectAngles(*joint, {0, 0, 10}, "clamped on the lower limit");
}

// --- RotatePos1C -----------------------------------------------------------------------

class LoaderArm : public ::testing::Test {
protected:
    // Frames of 0.3 s at 10 degrees a second: one step is 3 degrees.
    static constexpr float kFrame = 0.3f;

    void build(rs::Vec3 armRest, float minArm, float maxArm) {
        // The arguments are captured by copy so the builder does not depend on this call's
        // parameters, while arm and plate are written through this for the tests to read.
        app = std::make_unique<rstest::TestApp>(std::vector<rstest::TestApp::Build>{[=, this](rs::Scene& s) {
            s.addRoot("Controls").addComponent<PointersController>();
            arm = &s.addRoot("Arm");
            arm->setLocalEulerAngles(armRest);
            plate = &arm->addChild("Plate");
            auto& a = s.addRoot("Loader").addComponent<RotatePos1C>();
            a.arm = rs::Ref<rs::GameObject>(arm);
            a.plate = rs::Ref<rs::GameObject>(plate);
            a.armSpeed = 10;
            a.plateSpeed = 10;
            a.minArmAngle = minArm;
            a.maxArmAngle = maxArm;
            // Once ordered, the tilt range is 0 to 40. The plate starts at 0, right on its lower
            // edge, so a single raising step of the arm pushes it out.
            a.minPlateAngle = 40;  // in the wrong order on purpose
            a.maxPlateAngle = 0;
        }});
        app->load();
    }
    // The code stays in the counter after the return. A test that wants the button released has to
    // hold code 0.
    void hold(int code, int frames) {
        PointersController::counter = code;
        app->frames(frames, kFrame);
    }

    // Null until build has run. It owns the scene, so arm and plate point into it and must not be
    // used once it is replaced.
    std::unique_ptr<rstest::TestApp> app;
    rs::GameObject* arm = nullptr;
    rs::GameObject* plate = nullptr;
};

TEST_F(LoaderArm, StopsUpToOneStepShortOfItsLimitAndDoesNotCreep) {
    build({10, 20, 25}, 30, 0);
    // The first frame takes the arm from 25 to 28; the other four would each give 31 and are
    // refused whole, not clamped to 30. The plate turns back only on a step the arm takes, so it
    // stops at -3, read as 357.
    hold(1, 5);
    expectAngles(*arm, {10, 20, 28}, "28 + 3 would pass 30");
    expectAngles(*plate, {0, 0, 357}, "the plate turned back by the same step");
    hold(0, 2);
    hold(1, 5);
    expectAngles(*arm, {10, 20, 28}, "holding again");
    expectAngles(*plate, {0, 0, 357}, "holding again");
}

TEST_F(LoaderArm, TiltIsRefusedOutsideThePlateLimitsAfterTheArmPushedItOut) {
    build({0, 0, 25}, 0, 30);
    hold(1, 1);  // plate at -3, below its tilt limits
    // The limits are applied to the angle a step would produce, not to the current one. From -3,
    // tilting down gives -6 and is refused, while tilting up gives 0, which is on the edge and
    // accepted.
    hold(4, 3);
    expectAngles(*plate, {0, 0, 357}, "tilting further down is refused");
    hold(3, 1);
    expectAngles(*plate, {0, 0, 0}, "tilting back into the limits is taken");
    hold(3, 1);
    expectAngles(*plate, {0, 0, 3}, "tilting within the limits");
    expectAngles(*arm, {0, 0, 28}, "tilting leaves the arm");
}

TEST_F(LoaderArm, ArmRestingOutsideItsLimitsNeverMovesButThePlateStillTilts) {
    build({0, 0, 40}, 0, 30);
    // Lowering from 40 would give 37, still above 30, so even a step towards the range is refused.
    // Raising would give 43. Neither brings the arm back, and the plate gets no counter-turn.
    hold(2, 3);
    hold(1, 3);
    expectAngles(*arm, {0, 0, 40}, "every candidate lands outside");
    expectAngles(*plate, {0, 0, 0}, "the plate stays with an arm that cannot move");
    hold(3, 2);
    expectAngles(*plate, {0, 0, 6}, "tilt is its own motion");
}

TEST_F(LoaderArm, RewritesBothPosesOnEveryFrameWhateverTheCode) {
    build({0, 0, 25}, 0, 30);
    arm->setLocalEulerAngles({0, 0, 0});
    plate->setLocalEulerAngles({0, 90, 0});
    // Code 0 asks for no motion, so what changes here is purely the stored poses being written.
    // Anything else that turns these two objects is undone on the next frame.
    hold(0, 1);
    expectAngles(*arm, {0, 0, 25}, "stored arm pose");
    expectAngles(*plate, {0, 0, 0}, "stored plate pose");
}

// --- MovePosA --------------------------------------------------------------------------

TEST(SlidingPart, LandsExactlyOnItsEndAndStaysWhileHeld) {
    rs::GameObject* part = nullptr;
    rstest::TestApp app({[&](rs::Scene& s) {
        s.addRoot("Controls").addComponent<PointersController>();
        part = &s.addRoot("Slide");
        part->setLocalPosition({0.1f, 0, 0});
        auto& m = s.addRoot("Slider").addComponent<MovePosA>();
        m.target = rs::Ref<rs::GameObject>(part);
        m.speed = 1;
        // From the starting point this end is about 1.73 units away. The first step covers 0.5,
        // and the ten frames after it allow 3 more, so the part arrives early and spends the
        // remaining frames held on its end.
        m.forwardPos = {0.1f, 0.3f, 1.7f};
        m.rearPos = {0.1f, 0, -0.7f};
    }});
    app.load();
    PointersController::counter = 13;
    app.frames(1, 0.5f);
    EXPECT_NEAR(glm::length(part->localPosition() - rs::Vec3(0.1f, 0, 0)), 0.5f, 1e-5) << "one step";
    app.frames(10, 0.3f);
    // Compared exactly, without tolerance: the last step must put the part on the end point
    // itself, not add a fraction that stops near it or runs past it.
    EXPECT_EQ(part->localPosition(), rs::Vec3(0.1f, 0.3f, 1.7f));
    PointersController::counter = 14;
    app.frames(20, 0.3f);
    EXPECT_EQ(part->localPosition(), rs::Vec3(0.1f, 0, -0.7f));
    // A point off the track, so that any write by the slider would show. Unlike the loader arm, it
    // leaves the part where it was put while another code is held.
    part->setLocalPosition({5, 5, 5});
    PointersController::counter = 12;
    app.frames(3, 0.3f);
    EXPECT_EQ(part->localPosition(), rs::Vec3(5, 5, 5)) << "other codes write nothing";
}

// --- KinematicT and Rotate -------------------------------------------------------------

TEST(RamHalves, PointAtEachOtherInTheFrameTheJointMoved) {
    rs::GameObject *stan1 = nullptr, *stan2 = nullptr;
    rstest::TestApp app({[&](rs::Scene& s) {
        s.addRoot("Controls").addComponent<PointersController>();
        // The ram's script stands first, so an ordinary frame tick would see last frame's pose.
        auto& ram = s.addRoot("Ram").addComponent<KinematicT>();
        stan1 = &s.addRoot("Cylinder");
        auto& boom = s.addRoot("Boom");
        boom.setLocalPosition({0, 1, 0});
        stan2 = &boom.addChild("Piston");
        stan2->setLocalPosition({0, 0, 2});
        ram.Stan_1 = rs::Ref<rs::GameObject>(stan1);
        ram.Stan_2 = rs::Ref<rs::GameObject>(stan2);
        auto& j = boom.addComponent<RotatePos1A>();
        j.speed = 90;
        j.maxValue = 90;
        j.target = rs::Ref<rs::GameObject>(&boom);
        j.myRotAxis = Axis::XAxis;
    }});
    app.load();
    PointersController::counter = 7;
    // Half a second at 90 degrees a second turns the boom by 45, taking the piston from height 1
    // to about -0.41. Aiming from the pose before the turn would miss by far more than the
    // tolerance below.
    app.frames(1, 0.5f);
    const rs::Vec3 d = glm::normalize(stan2->position() - stan1->position());
    EXPECT_NEAR(glm::length(stan1->forward() - d), 0, 1e-4);
    // The plus sign is deliberate: the second half looks back along the line, so its forward is
    // the opposite of d and the sum vanishes.
    EXPECT_NEAR(glm::length(stan2->forward() + d), 0, 1e-4);
    EXPECT_LT(stan2->position().y, 0.0f) << "the boom did turn";
}

TEST(RamHalves, MissingHalfDoesNothing) {
    rs::GameObject* stan1 = nullptr;
    rstest::TestApp app({[&](rs::Scene& s) {
        auto& ram = s.addRoot("Ram").addComponent<KinematicT>();
        stan1 = &s.addRoot("Cylinder");
        stan1->setLocalEulerAngles({0, 30, 0});
        // Stan_2 is left unset. With one half absent the other must not be turned either, and the
        // frames must pass without a recorded fault.
        ram.Stan_1 = rs::Ref<rs::GameObject>(stan1);
    }});
    app.load();
    app.frames(3);
    expectAngles(*stan1, {0, 30, 0}, "untouched");
    EXPECT_EQ(mtest::faults(app.engine()), 0);
}

TEST(Spinner, TurnsTwoDegreesAFrameWhileTimeStandsStillAndActuatorsDoNot) {
    rs::GameObject *drum = nullptr, *joint = nullptr;
    rstest::TestApp app({[&](rs::Scene& s) {
        s.addRoot("Controls").addComponent<PointersController>();
        drum = &s.addRoot("Drum");
        drum->addComponent<Rotate>();
        joint = &s.addRoot("Joint");
        auto& a = joint->addComponent<RotatePos1A>();
        a.speed = 50;
        a.maxValue = 90;
        a.target = rs::Ref<rs::GameObject>(joint);
        a.myRotAxis = Axis::XAxis;
    }});
    app.load();
    app.engine().setTimeScale(0);
    // A code the joint does answer is held, so its standing still comes from the zero delta time
    // and not from a missing command. The drum uses no delta time: ten frames of 2 degrees give
    // 20.
    PointersController::counter = 7;
    app.frames(10);
    expectAngles(*drum, {0, 0, 20}, "per frame, not per second");
    expectAngles(*joint, {0, 0, 0}, "delta time is 0");
}

// Widgets: button presses, hold buttons, sliders, and the bindings they run.
#include <gtest/gtest.h>

#include "engine/engine.hpp"
#include "engine/game_object.hpp"
#include "engine/script.hpp"
#include "engine/ui.hpp"
#include "support/test_app.hpp"

namespace {

// What bound methods were called with.
class WgTarget : public rs::Script {
public:
    // Each method below appends one line holding its name and, if it takes one, its argument, so
    // comparing this list checks which bindings ran, with what value and in what order.
    std::vector<std::string> calls;
    void Ping() { calls.push_back("Ping"); }
    void Say(std::string s) { calls.push_back("Say " + s); }
    void Count(int n) { calls.push_back("Count " + std::to_string(n)); }
    // The number goes through rs::formatNumber, so 2.5f is logged as "Speed 2.5" and 2 as "Speed
    // 2"; the expected strings below depend on that form.
    void Speed(float v) { calls.push_back("Speed " + rs::formatNumber(v)); }
    void Flag(bool b) { calls.push_back(std::string("Flag ") + (b ? "true" : "false")); }
    // Bindings find a method by the string given here, so a name must match the one the tests pass
    // to bind().
    static void describe(rs::TypeBuilder<WgTarget>& t) {
        t.method("Ping", &WgTarget::Ping);
        t.method("Say", &WgTarget::Say);
        t.method("Count", &WgTarget::Count);
        t.method("Speed", &WgTarget::Speed);
        t.method("Flag", &WgTarget::Flag);
    }
};
RAILSITE_SCRIPT(WgTarget)

class Widgets : public ::testing::Test {
protected:
    Widgets()
        : app({[this](rs::Scene& s) {
              auto& canvas = s.addRoot("Canvas");
              button = &canvas.addChild("Ok").addComponent<rs::Button>();
              hold = &canvas.addChild("Up").addComponent<rs::HoldButton>();
              slider = &canvas.addChild("Boom").addComponent<rs::Slider>();
              targetObject = &s.addRoot("Target");
              target = &targetObject->addComponent<WgTarget>();
              // Panel starts hidden so that a SetActive(true) binding has something to change.
              s.addRoot("Panel").setActive(false);
          }}) {
        app.load();
    }
    // Leaving arg out suits Ping, which takes nothing, and the slider test, where the value logged
    // by Speed comes from the slider itself.
    rs::Binding bind(const std::string& method, rs::MethodArg arg = {}) {
        return rs::Binding{rs::Ref<rs::GameObject>(targetObject), "WgTarget", method, std::move(arg)};
    }
    // The object is looked up when this helper is called, not when the binding runs, so the path
    // must already exist in the scene. Hidden objects are found too: Panel is inactive at the
    // first call.
    rs::Binding setActive(const std::string& path, bool on) {
        return rs::Binding{rs::Ref<rs::GameObject>(app.scene().findPath(path)), "GameObject", "SetActive", on};
    }
    rs::Button* button = nullptr;
    rs::HoldButton* hold = nullptr;
    rs::Slider* slider = nullptr;
    rs::GameObject* targetObject = nullptr;
    WgTarget* target = nullptr;
    // Declared last because members are initialised in declaration order: the pointers above are
    // already null when app is constructed with the lambda that fills them.
    rstest::TestApp app;
};

// Three states of the button and what a press should then do. Bindings run only when all three
// states are true; the locked ones run when the button is shown and enabled but not interactable.
// No case expects both.
struct PressCase {
    const char* name;
    bool interactable;
    bool shown;
    bool enabled;
    bool runs;
    bool saysLocked;
};

class ButtonPress : public Widgets, public ::testing::WithParamInterface<PressCase> {};

TEST_P(ButtonPress, RunsItsBindingsWhenPressableAndItsLockedOnesWhenNot) {
    const PressCase c = GetParam();
    // Both lists are filled in every case, so a press that runs the wrong one shows up as an
    // unexpected line.
    button->onClick.push_back(bind("Ping"));
    button->onLockedClick.push_back(bind("Say", std::string("locked")));
    button->interactable = c.interactable;
    button->setEnabled(c.enabled);
    button->gameObject().setActive(c.shown);
    button->press();
    std::vector<std::string> expected;
    if (c.runs) expected.push_back("Ping");
    if (c.saysLocked) expected.push_back("Say locked");
    EXPECT_EQ(target->calls, expected);
}

// The lambda makes each case's name part of the test's name, so names must be unique and hold only
// letters and digits, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(States, ButtonPress,
                         ::testing::Values(PressCase{"Pressable", true, true, true, true, false},
                                           PressCase{"NotInteractable", false, true, true, false, true},
                                           PressCase{"Hidden", true, false, true, false, false},
                                           PressCase{"HiddenAndNotInteractable", false, false, true, false, false},
                                           PressCase{"SwitchedOff", true, true, false, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Widgets, BindingsCallMethodsWithTheirArgumentsInOrder) {
    button->onClick.push_back(bind("Ping"));
    button->onClick.push_back(bind("Say", std::string("Got_It")));
    button->onClick.push_back(bind("Count", 3));
    button->onClick.push_back(bind("Speed", 2.5f));
    button->onClick.push_back(bind("Flag", true));
    // SetActive acts on Panel and adds nothing to target->calls, so its effect is checked on the
    // object.
    button->onClick.push_back(setActive("Panel", true));
    button->press();
    EXPECT_EQ(target->calls, (std::vector<std::string>{"Ping", "Say Got_It", "Count 3", "Speed 2.5", "Flag true"}));
    EXPECT_TRUE(app.scene().findPath("Panel")->activeInHierarchy());

    // With the list emptied, the second press runs the hiding binding alone. Panel is active by
    // now, so ending inactive proves that false was passed on.
    button->onClick.clear();
    button->onClick.push_back(setActive("Panel", false));
    button->press();
    EXPECT_FALSE(app.scene().findPath("Panel")->activeInHierarchy());
}

TEST_F(Widgets, ABrokenBindingIsOneFaultLineAndTheNextStillRuns) {
    // The first binding refers to no object and the second gives text to a method that takes an
    // int. Neither may stop the loop, so the Ping in third place still has to be logged.
    button->onClick.push_back(rs::Binding{rs::Ref<rs::GameObject>(), "WgTarget", "Ping", {}});
    button->onClick.push_back(bind("Count", std::string("three")));
    button->onClick.push_back(bind("Ping"));
    button->press();
    EXPECT_EQ(target->calls, (std::vector<std::string>{"Ping"}));
    const auto faults = app.traced("fault");
    // An ASSERT, because the lines below index both entries and a shorter list would be read out
    // of range.
    ASSERT_EQ(faults.size(), 2u);
    EXPECT_EQ(faults[0], "content fault: Button on 'Canvas/Ok', binding: field 'onClick' binds to nothing");
    EXPECT_NE(faults[1].find("WgTarget on 'Target', Count"), std::string::npos) << faults[1];
}

TEST_F(Widgets, HoldButtonReportsPressAndReleaseOnce) {
    hold->onPress.push_back(bind("Count", 1));
    hold->onRelease.push_back(bind("Count", 0));
    hold->pressDown();
    // A repeated pressDown while held must be ignored; otherwise "Count 1" would be logged twice.
    // The second release is the same check for "Count 0".
    hold->pressDown();
    EXPECT_TRUE(hold->held());
    hold->release();
    hold->release();
    EXPECT_FALSE(hold->held());
    EXPECT_EQ(target->calls, (std::vector<std::string>{"Count 1", "Count 0"}));
}

TEST_F(Widgets, HoldButtonLetsGoWhenHidden) {
    hold->onPress.push_back(bind("Count", 1));
    hold->onRelease.push_back(bind("Count", 0));
    hold->pressDown();
    // The parent, Canvas, is hidden rather than the button's own object, so the button must react
    // to being hidden through its hierarchy. The release is expected at once, with no frame run in
    // between.
    hold->gameObject().parent()->setActive(false);
    EXPECT_FALSE(hold->held());
    EXPECT_EQ(target->calls, (std::vector<std::string>{"Count 1", "Count 0"}));
    // A hidden hold button cannot be pressed.
    hold->pressDown();
    EXPECT_EQ(target->calls.size(), 2u);
}

TEST_F(Widgets, SliderClampsAndReportsEachChange) {
    slider->minValue = -1;
    slider->maxValue = 2;
    // Bound without an argument, so the log shows what the slider reports: the clamped value, not
    // the one asked for. With a range of -1 to 2, 9 is reported as 2 and -5 as -1, while the
    // second 9 clamps to the 2 already set and stays silent.
    slider->onValueChanged.push_back(bind("Speed"));
    slider->setValue(1.5f);
    slider->setValue(9);
    slider->setValue(9);  // no change, no report
    slider->setValue(-5);
    EXPECT_FLOAT_EQ(slider->value, -1);
    EXPECT_EQ(target->calls, (std::vector<std::string>{"Speed 1.5", "Speed 2", "Speed -1"}));
}

// The steering wheel steers as far as it is turned, up to full lock, adds to the keys'
// steering, and springs back (no more steering) when let go or hidden.
TEST_F(Widgets, ASteeringWheelSteersAsFarAsItIsTurnedAndLetsGoWhenHidden) {
    auto& wheel = app.scene().findPath("Canvas")->addChild("Wheel").addComponent<rs::SteeringWheel>();
    wheel.maxTurn = 120;
    rs::Input& in = app.engine().input();
    struct Step {
        const char* what;
        float turnBy;
        float steering;  // what the vehicles get, with the keys' 0.25 to the right
    };
    // Turns add up from step to step. 30 of 120 gives 0.25, plus the keys' 0.25 is 0.5. Another
    // 500 stops at 120, and 1 plus 0.25 is capped at 1. Then 120 - 180 = -60 gives -0.5, plus 0.25
    // is -0.25. Were the excess past the lock kept, 530 - 180 would still be full right.
    for (const Step& st : {Step{"a quarter of the lock to the right", 30, 0.5f},
                           Step{"past full lock: held at the lock", 500, 1},
                           Step{"back through the middle to the left", -180, -0.25f}}) {
        SCOPED_TRACE(st.what);
        wheel.turnBy(st.turnBy);
        // Called after each change of the wheel and before steering is read, so that the sum of
        // keys and wheel is up to date.
        in.setDriving(0, 0.25f, false);
        EXPECT_TRUE(wheel.held());
        EXPECT_NEAR(in.steering, st.steering, 1e-5f);
        // The drawn turn includes the keys' share: in the first step the wheel is turned by 30 but
        // drawn at 0.5 * 120 = 60.
        EXPECT_NEAR(wheel.shownTurn(), st.steering * 120, 1e-3f) << "drawn as far as the vehicles steer";
    }
    // wheelSteering is the wheel's part alone, -60 / 120, without the keys' 0.25.
    EXPECT_NEAR(in.wheelSteering, -0.5f, 1e-5f);

    wheel.letGo();
    in.setDriving(0, 0.25f, false);
    EXPECT_FALSE(wheel.held());
    EXPECT_EQ(wheel.turn(), 0);
    EXPECT_NEAR(in.steering, 0.25f, 1e-5f) << "the keys still steer";

    // holdAt takes a fraction of the lock, not degrees, and clamps it: -2 becomes -1, full left.
    wheel.holdAt(-2);
    EXPECT_NEAR(in.wheelSteering, -1, 1e-5f);
    // Hiding the parent has to clear wheelSteering by itself; setDriving is not called again
    // before the check.
    wheel.gameObject().parent()->setActive(false);
    EXPECT_EQ(in.wheelSteering, 0) << "a hidden wheel lets go";
    wheel.turnBy(30);
    EXPECT_FALSE(wheel.held()) << "and cannot be turned";
}

// The layout shows the controls listed for the run-wide control style and hides the others;
// a control listed for two styles shows in both.
TEST_F(Widgets, TheControlStyleLayoutShowsTheControlsOfTheChosenStyle) {
    rs::GameObject& canvas = *app.scene().findPath("Canvas");
    rs::GameObject& left = canvas.addChild("Left");
    rs::GameObject& wheel = canvas.addChild("Wheel");
    auto& layout = canvas.addComponent<rs::ControlStyleLayout>();
    layout.touchButtons.push_back(rs::Ref<rs::GameObject>(&left));
    layout.tilt.push_back(rs::Ref<rs::GameObject>(&left));
    layout.steeringWheel.push_back(rs::Ref<rs::GameObject>(&wheel));
    struct Case {
        int style;
        bool buttons, wheel;
    };
    // Style 0 goes with touchButtons, 1 with tilt and 2 with steeringWheel. Going from 0 to 1
    // checks that Left, listed for both, is not hidden by the list that is no longer chosen;
    // coming back to 2 checks that the switch can be undone.
    for (const Case& c : {Case{2, false, true}, Case{0, true, false}, Case{1, true, false}, Case{2, false, true}}) {
        SCOPED_TRACE(c.style);
        app.engine().controlStyle = c.style;
        // A frame must run before the checks, as the layout is given no other notice of the new
        // style.
        app.frames(1);
        EXPECT_EQ(left.activeSelf(), c.buttons);
        EXPECT_EQ(wheel.activeSelf(), c.wheel);
    }
}

}  // namespace

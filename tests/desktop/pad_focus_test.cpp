// The game controller's way to the on-screen buttons: the D-pad moves a focus through the
// shown buttons that can be pressed and the hold buttons, X presses or holds the one in focus.
#include <gtest/gtest.h>

#include "app/widget_input.hpp"
#include "desktop/gamepad.hpp"
#include "engine/game_object.hpp"
#include "support/test_app.hpp"

using railsite::desktop::Pad;
using railsite::desktop::PadFocus;

namespace {

// Gives the JSON of one listener that calls SetActive on the named object, so a press leaves a
// mark the test can read with activeSelf().
std::string lamp(const char* name, bool on) {
    return std::string(R"({ "target": ")") + name + R"(", "component": "GameObject", "method": "SetActive", "arg": )" +
           (on ? "true" : "false") + " }";
}

// Both lamps start off, so a lit one proves that a listener ran. Locked and Label stand between Go
// and Hold, and Hidden comes after Hold, so a step in either direction has something to pass over.
const std::string kMenu = R"(
  { "name": "Lamp", "active": false },
  { "name": "HoldLamp", "active": false },
  { "name": "Go", "components": [ { "type": "Button", "onClick": [ )" + lamp("Lamp", true) + R"( ] } ] },
  { "name": "Locked", "components": [ { "type": "Button", "interactable": false } ] },
  { "name": "Label", "components": [ { "type": "Text", "text": "hi" } ] },
  { "name": "Hold", "components": [ { "type": "HoldButton", "onPress": [ )" + lamp("HoldLamp", true) +
                           R"( ], "onRelease": [ )" + lamp("HoldLamp", false) + R"( ] } ] },
  { "name": "Hidden", "active": false, "components": [ { "type": "Button" } ] })";

}  // namespace

TEST(PadFocus, TheDPadMovesThroughWhatCanBePressedAndXPressesOrHolds) {
    auto app = rstest::TestApp::fromContent({
        {"scenes.json", R"({ "scenes": [ { "name": "S", "file": "s.json" } ] })"},
        {"s.json", R"({ "objects": [ )" + kMenu + " ] }"},
    });
    rs::Scene& scene = app->load();
    // Taken once and handed to all the steps, even after Go is switched off at the end. That last
    // step therefore has to notice the change from the widget itself, not from a fresh list.
    const auto drawn = railsite::drawnWidgets(scene);
    const auto widgetOf = [&](const char* path) { return scene.findPath(path)->getComponent<rs::Widget>(); };
    std::vector<std::string> told;
    const auto observer = [&](const char* verb, const rs::Widget& w, float) {
        told.push_back(std::string(verb) + " " + w.gameObject().path());
    };
    PadFocus focus;
    // One call is one frame of the controller. A move or a press counts when it begins, so an
    // empty step has to come between two moves in the same direction.
    const auto step = [&](Pad p) { focus.update(p, drawn, observer); };

    step({});
    EXPECT_EQ(focus.focus(), nullptr) << "no focus until the D-pad is used";
    step({.focusNext = true});
    EXPECT_EQ(focus.focus(), widgetOf("Go"));
    step({.focusNext = true});
    EXPECT_EQ(focus.focus(), widgetOf("Go")) << "held, the D-pad moves once";
    step({});
    step({.focusNext = true});
    EXPECT_EQ(focus.focus(), widgetOf("Hold")) << "the locked button, the label and the hidden one are passed over";
    step({});
    step({.focusNext = true});
    EXPECT_EQ(focus.focus(), widgetOf("Go")) << "round again";
    step({});
    // Go is the first that can be pressed, so one step back from it wraps round to Hold.
    step({.focusPrev = true});
    EXPECT_EQ(focus.focus(), widgetOf("Hold"));

    step({.press = true});
    EXPECT_TRUE(scene.findPath("HoldLamp")->activeSelf()) << "held while X is";
    // A second frame with X still down must not press again: the list checked at the end has a
    // single "hold Hold".
    step({.press = true});
    EXPECT_TRUE(scene.findPath("HoldLamp")->activeSelf());
    step({});
    EXPECT_FALSE(scene.findPath("HoldLamp")->activeSelf());

    // The frame before was empty, so this counts as a new push and wraps from Hold to Go.
    step({.focusNext = true});
    step({.press = true});
    EXPECT_TRUE(scene.findPath("Lamp")->activeSelf()) << "X clicks a button";
    // Three entries in order, one for each change of X that did something. Moving the focus tells
    // the observer nothing.
    EXPECT_EQ(told, (std::vector<std::string>{"hold Hold", "release Hold", "press Go"}));

    // A widget that goes loses the focus.
    scene.findPath("Go")->setActive(false);
    step({});
    EXPECT_EQ(focus.focus(), nullptr);
}

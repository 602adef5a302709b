// Widgets on the window: where they are, which one a pointer reaches, what a press, a hold,
// a slide and a stick do, and how loading bars fill.
#include "app/widget_input.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "desktop/frame_view.hpp"
#include "engine/engine.hpp"
#include "engine/game_object.hpp"
#include "support/test_app.hpp"

using railsite::desktop::FrameView;
using railsite::LoadingBars;
using railsite::Rect;
using railsite::ScreenLayout;
using railsite::WidgetInput;

namespace {

// A menu in the reference screen: a button that shows "Lamp", one that cannot be pressed,
// a hold button, sliders, a stick, and a panel over the right half.
const char* kMenu = R"(
  { "name": "Go", "components": [ { "type": "Button", "anchor": [0.25, 0.5], "size": [200, 100], "order": 1,
      "onClick": [ { "target": "Lamp", "component": "GameObject", "method": "SetActive", "arg": true } ] } ] },
  { "name": "Label", "components": [ { "type": "Text", "anchor": [0.25, 0.5], "size": [300, 300], "order": 9 } ] },
  { "name": "Locked", "components": [ { "type": "Button", "anchor": [0.25, 0.2], "size": [200, 100], "interactable": false,
      "onClick": [ { "target": "Lamp", "component": "GameObject", "method": "SetActive", "arg": true } ] } ],
    "children": [ { "name": "Padlock", "components": [ { "type": "Image", "anchor": [0.25, 0.2], "size": [40, 40], "order": 2 } ] } ] },
  { "name": "Hold", "components": [ { "type": "HoldButton", "anchor": [0.25, 0.8], "size": [200, 100],
      "onPress": [ { "target": "Lamp", "component": "GameObject", "method": "SetActive", "arg": true } ],
      "onRelease": [ { "target": "Lamp", "component": "GameObject", "method": "SetActive", "arg": false } ] } ],
    "children": [ { "name": "Icon", "components": [ { "type": "Image", "anchor": [0.25, 0.8], "size": [50, 50], "order": 3 } ] } ] },
  { "name": "Across", "components": [ { "type": "Slider", "anchor": [0.75, 0.2], "size": [400, 40], "minValue": 10, "maxValue": 20, "value": 10 } ] },
  { "name": "Upright", "components": [ { "type": "Slider", "anchor": [0.6, 0.5], "size": [40, 400], "minValue": -1, "maxValue": 1 } ] },
  { "name": "Stick", "components": [ { "type": "Joystick", "anchor": [0.1, 0.9], "size": [100, 100] } ] },
  { "name": "Look", "components": [ { "type": "Joystick", "anchor": [0.9, 0.9], "size": [100, 100], "stick": "right" } ] },
  { "name": "Wheel", "components": [ { "type": "SteeringWheel", "anchor": [0.5, 0.75], "size": [200, 200], "maxTurn": 180 } ] },
  { "name": "Cover", "active": false, "components": [ { "type": "Image", "anchor": [0.75, 0.5], "size": [640, 720], "order": 5 } ] },
  { "name": "Lamp", "active": false }
)";

// Built out of line: g++ 12 warns, wrongly, about the same text joined with `+` inline below.
[[gnu::noinline]] std::string menuScene() {
    std::string text = R"({ "objects": [ )";
    text += kMenu;
    text += " ] }";
    return text;
}

struct Menu {
    std::unique_ptr<rstest::TestApp> app = rstest::TestApp::fromContent({
        {"scenes.json", R"({ "scenes": [ { "name": "Menu", "file": "m.json" } ] })"},
        {"m.json", menuScene()},
    });
    FrameView view;
    ScreenLayout screen{1280, 720};
    WidgetInput input;

    Menu() { app->load(); }
    rs::GameObject& object(const char* path) { return *app->scene().findPath(path); }
    bool lampOn() { return object("Lamp").activeSelf(); }
    // A point of the reference screen, in window pixels.
    glm::vec2 ref(float x, float y) const { return glm::vec2(x, y) * screen.scale(); }
    void click(glm::vec2 at, WidgetInput::PointerId id = WidgetInput::kMouse) {
        view.gather(app->scene(), nullptr, 1);
        input.pointerDown(id, at, view.widgets, screen);
        input.pointerUp(id, at, screen);
    }
    void down(glm::vec2 at, WidgetInput::PointerId id = WidgetInput::kMouse) {
        view.gather(app->scene(), nullptr, 1);
        input.pointerDown(id, at, view.widgets, screen);
    }
};

}  // namespace

TEST(ScreenLayout, WidgetsKeepTheirAnchorAndScaleWithTheWindow) {
    rs::Widget w;
    w.anchor = {1, 1};
    w.position = {-100, -50};
    w.size = {200, 100};
    const struct {
        float width, height;
        Rect expected;
    } cases[] = {
        {1280, 720, {{1080, 620}, {1280, 720}}},
        {640, 360, {{540, 310}, {640, 360}}},
        // Wider than the reference: sizes follow the height, the anchor stays in the corner.
        {2560, 720, {{2360, 620}, {2560, 720}}},
        // Held upright: the window shows 960 reference pixels across, not all 1280, so a
        // control is a third bigger than if the whole width were squeezed in.
        {720, 1280, {{570, 1205}, {720, 1280}}},
        {1080, 2340, {{855, 2227.5f}, {1080, 2340}}},
        // Upright but nearly square: the height bounds it, so sizes do not jump between a
        // square window (laid out as one held sideways) and one a little taller.
        {1280, 1440, {{1055, 1327.5f}, {1280, 1440}}},
        {720, 720, {{607.5f, 663.75f}, {720, 720}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        const Rect r = ScreenLayout{c.width, c.height}.rectOf(w);
        EXPECT_FLOAT_EQ(r.min.x, c.expected.min.x);
        EXPECT_FLOAT_EQ(r.min.y, c.expected.min.y);
        EXPECT_FLOAT_EQ(r.max.x, c.expected.max.x);
        EXPECT_FLOAT_EQ(r.max.y, c.expected.max.y);
    }
}

TEST(ScreenLayout, AFullScreenWidgetCoversEveryWindowShape) {
    rs::Widget w;
    w.anchor = {1, 1};
    w.size = {10, 10};
    w.fillScreen = true;
    for (const glm::vec2 window : {glm::vec2(1280, 720), glm::vec2(2560, 720), glm::vec2(720, 1440)}) {
        const Rect r = ScreenLayout{window.x, window.y}.rectOf(w);
        EXPECT_EQ(r.min, glm::vec2(0));
        EXPECT_EQ(r.max, window);
    }
}

TEST(WidgetInput, AClickIsAPressAndReleaseOnTheSameButton) {
    Menu m;
    m.down(m.ref(320, 360));
    EXPECT_FALSE(m.lampOn()) << "nothing happens until the pointer lifts";
    m.input.pointerMove(WidgetInput::kMouse, m.ref(600, 600), m.screen);
    m.input.pointerUp(WidgetInput::kMouse, m.ref(600, 600), m.screen);
    EXPECT_FALSE(m.lampOn()) << "lifted off the button: no press";

    m.click(m.ref(320, 360));
    EXPECT_TRUE(m.lampOn()) << "a label over the button lets the click through";
}

TEST(WidgetInput, WhatIsOnTopDecides) {
    const struct {
        const char* name;
        glm::vec2 at;
        bool lamp;
    } cases[] = {
        {"a button that cannot be pressed", {250, 144}, false},
        {"its padlock image passes the click to the button, which still refuses", {320, 144}, false},
        {"empty screen", {640, 700}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Menu m;
        m.click(m.ref(c.at.x, c.at.y));
        EXPECT_EQ(m.lampOn(), c.lamp);
    }

    // A shown panel over the button blocks it; hidden again, the button works.
    Menu m;
    auto& cover = m.object("Cover");
    cover.getComponent<rs::Image>()->anchor = {0.25f, 0.5f};
    cover.setActive(true);
    m.click(m.ref(320, 360));
    EXPECT_FALSE(m.lampOn()) << "a panel on top blocks the button below";
    cover.setActive(false);
    m.click(m.ref(320, 360));
    EXPECT_TRUE(m.lampOn());
}

TEST(WidgetInput, AHoldButtonIsHeldFromDownToUpEvenThroughItsIcon) {
    Menu m;
    m.down(m.ref(320, 576));  // on the icon, a child of the hold button
    EXPECT_TRUE(m.lampOn());
    EXPECT_TRUE(m.object("Hold").getComponent<rs::HoldButton>()->held());
    m.input.pointerMove(WidgetInput::kMouse, m.ref(900, 100), m.screen);
    EXPECT_TRUE(m.lampOn()) << "still held while the pointer wanders";
    m.input.pointerUp(WidgetInput::kMouse, m.ref(900, 100), m.screen);
    EXPECT_FALSE(m.lampOn());
}

TEST(WidgetInput, AHoldButtonHiddenWhileHeldIsReleasedOnce) {
    Menu m;
    m.down(m.ref(320, 576));
    m.object("Hold").setActive(false);
    EXPECT_FALSE(m.lampOn()) << "hiding lets go";
    m.object("Lamp").setActive(true);
    m.input.pointerUp(WidgetInput::kMouse, m.ref(320, 576), m.screen);
    EXPECT_TRUE(m.lampOn()) << "lifting the finger afterwards does not release it again";
}

TEST(WidgetInput, SlidersFollowThePointerAcrossOrUpwards) {
    Menu m;
    auto* across = m.object("Across").getComponent<rs::Slider>();
    auto* upright = m.object("Upright").getComponent<rs::Slider>();
    m.down(m.ref(960 - 200 + 100, 144));  // a quarter along
    EXPECT_FLOAT_EQ(across->value, 12.5f);
    m.input.pointerMove(WidgetInput::kMouse, m.ref(5000, 0), m.screen);
    EXPECT_FLOAT_EQ(across->value, 20) << "clamped at the end";
    m.input.pointerUp(WidgetInput::kMouse, m.ref(5000, 0), m.screen);

    m.down(m.ref(768, 360 - 100));  // a quarter above the middle: bottom is the minimum
    EXPECT_FLOAT_EQ(upright->value, 0.5f);
    m.input.pointerUp(WidgetInput::kMouse, m.ref(768, 260), m.screen);

    across->interactable = false;
    m.click(m.ref(960, 144));
    EXPECT_FLOAT_EQ(across->value, 20) << "a slider that cannot be used keeps its value";
}

TEST(WidgetInput, TwoFingersWorkTwoWidgetsAtOnce) {
    Menu m;
    const glm::vec2 stickCentre = m.ref(128, 648);
    m.down(stickCentre + glm::vec2(0, -25) * m.screen.scale(), 7);  // half way up
    m.down(m.ref(320, 576), 8);                                     // and the hold button
    ASSERT_TRUE(m.input.stick(true).has_value());
    EXPECT_NEAR(m.input.stick(true)->x, 0, 1e-5f);
    EXPECT_NEAR(m.input.stick(true)->y, 0.5f, 1e-5f) << "up is forward";
    EXPECT_FALSE(m.input.stick(false).has_value()) << "the right stick is not held";
    EXPECT_TRUE(m.lampOn());

    m.input.pointerMove(7, stickCentre + glm::vec2(500, 0), m.screen);
    EXPECT_NEAR(m.input.stick(true)->x, 1, 1e-5f) << "pushed past the rim: full deflection";
    m.input.pointerUp(7, stickCentre, m.screen);
    EXPECT_FALSE(m.input.stick(true).has_value());
    EXPECT_TRUE(m.lampOn()) << "the other finger still holds";
    m.input.releaseAll();
    EXPECT_FALSE(m.lampOn());
}

// A finger on the steering wheel turns it round its centre (clockwise to the right), through
// more than half a turn without jumping at the left; at full lock the finger slips on, and
// turning back takes the wheel back from the lock at once; near the centre it does not turn
// it; the finger lifting lets go.
TEST(WidgetInput, ASteeringWheelFollowsTheFingerRoundItsCentre) {
    Menu m;
    auto& wheel = *m.object("Wheel").getComponent<rs::SteeringWheel>();
    const glm::vec2 centre = m.ref(640, 540);
    const auto onRim = [&](float degreesFromTop) {
        const float a = glm::radians(degreesFromTop - 90);
        return centre + glm::vec2(std::cos(a), std::sin(a)) * 80.0f * m.screen.scale();
    };
    m.down(onRim(0));
    EXPECT_TRUE(wheel.held());
    EXPECT_EQ(wheel.turn(), 0) << "taking hold does not turn it";
    struct Step {
        float to;    // where the finger goes round the rim, degrees clockwise from the top
        float turn;  // how far the wheel is turned then
    };
    for (const Step& st : {Step{45, 45}, Step{90, 90}, Step{170, 170}, Step{200, 180}, Step{150, 130}, Step{-20, -40}}) {
        m.input.pointerMove(WidgetInput::kMouse, onRim(st.to), m.screen);
        EXPECT_NEAR(wheel.turn(), st.turn, 1e-3f) << "finger at " << st.to;
    }
    m.input.pointerMove(WidgetInput::kMouse, centre + glm::vec2(3, 3), m.screen);
    EXPECT_NEAR(wheel.turn(), -40, 1e-3f) << "at the centre the finger says nothing";
    EXPECT_NEAR(m.app->engine().input().wheelSteering, -40.0f / 180, 1e-5f);
    m.input.pointerUp(WidgetInput::kMouse, centre, m.screen);
    EXPECT_FALSE(wheel.held());
    EXPECT_EQ(m.app->engine().input().wheelSteering, 0);
}

TEST(LoadingBars, FillOverThreeSecondsFromWhenShown) {
    auto app = rstest::TestApp::fromContent({
        {"scenes.json", R"({ "scenes": [ { "name": "Menu", "file": "m.json" } ] })"},
        {"m.json", R"({ "objects": [
            { "name": "LoadingBar", "components": [ { "type": "Image" } ] },
            { "name": "Panel", "active": false, "children": [ { "name": "LoadingBar", "components": [ { "type": "Slider" } ] } ] },
            { "name": "OtherBar", "components": [ { "type": "Image" } ] } ] })"},
    });
    app->load();
    const rs::Widget& shown = *app->scene().findPath("LoadingBar")->getComponent<rs::Image>();
    const rs::Widget& later = *app->scene().findPath("Panel/LoadingBar")->getComponent<rs::Slider>();
    EXPECT_TRUE(LoadingBars::isLoadingBar(shown));
    EXPECT_TRUE(LoadingBars::isLoadingBar(later));
    EXPECT_FALSE(LoadingBars::isLoadingBar(*app->scene().findPath("OtherBar")->getComponent<rs::Image>()));

    LoadingBars bars;
    EXPECT_FLOAT_EQ(bars.fill(shown, 10.0, false), 0);
    bars.endFrame();
    EXPECT_FLOAT_EQ(bars.fill(shown, 11.5, false), 0.5f);
    EXPECT_FLOAT_EQ(bars.fill(later, 11.5, false), 0) << "each bar counts from its own first frame";
    bars.endFrame();
    EXPECT_FLOAT_EQ(bars.fill(shown, 20.0, false), 1) << "full, and no further";
    EXPECT_FLOAT_EQ(bars.fill(later, 12.0, true), 1) << "full while the next scene loads";
    bars.endFrame();
    bars.endFrame();  // a frame without the bar: it was hidden
    EXPECT_FLOAT_EQ(bars.fill(shown, 30.0, false), 0) << "shown again, it starts over";
}

// On-screen widgets as components. Layout is in a 1280×720 reference screen: `anchor` is a
// point of the screen in [0, 1]² (0,0 top left), `position` the widget's centre offset from
// it in reference pixels, `size` its width and height. The front end scales to the window.
#pragma once

#include <string>
#include <vector>

#include "engine/assets.hpp"
#include "engine/component.hpp"
#include "engine/registry.hpp"

namespace rs {

/// The names of the icons the front end draws on widgets, in a fixed order.
const std::vector<std::string>& iconNames();
/// "" when `name` is empty or an icon's name; otherwise what is wrong with it.
std::string checkIconName(const std::string& name);

/// Common layout of every widget. `order` draws higher values on top.
class Widget : public Component {
public:
    Vec2 anchor{0.5f, 0.5f};
    Vec2 position{0, 0};
    Vec2 size{200, 60};
    Color color{1, 1, 1, 1};
    int order = 0;
    /// Covers the whole window, whatever its shape; anchor, position and size are ignored
    /// (a fade or a black screen drawn over everything).
    bool fillScreen = false;
};

/// A text label.
class Text : public Widget {
public:
    std::string text;
    int fontSize = 24;
    /// "left", "center" or "right".
    std::string alignment = "center";

    /// Sets the text (for bindings: a button can put a line on a label).
    void SetText(std::string value) { text = std::move(value); }

    static void describe(TypeBuilder<Text>& t);
};

/// An image (or a plain panel when it has no sprite).
class Image : public Widget {
public:
    Sprite sprite;
    /// An icon drawn in the middle ("": none; see iconNames).
    std::string icon;

    static void describe(TypeBuilder<Image>& t);
};

/// Runs each binding in order; a fault in one is reported and the next still runs.
void runBindings(Component& from, const List<Binding>& bindings, const MethodArg& overrideArg = {});

/// A button. A press (click or tap) runs `onClick` while it is pressable and shown, and
/// `onLockedClick` while it is shown but not pressable (to say why nothing happens).
class Button : public Widget {
public:
    bool interactable = true;
    /// The label drawn on the button.
    std::string label;
    Sprite sprite;
    /// The icon drawn beside the label ("": none, unless the sprite is named like an icon).
    std::string icon;
    List<Binding> onClick;
    /// Run by a press while the button is not pressable.
    List<Binding> onLockedClick;
    /// While not pressable the front end draws a padlock on the button.
    bool lockMark = false;

    /// What a click does: nothing while hidden; `onLockedClick` while not pressable.
    void press();

    static void describe(TypeBuilder<Button>& t);
};

/// A hold button: `onPress` when the finger goes down, `onRelease` when it lifts.
class HoldButton : public Widget {
public:
    std::string label;
    Sprite sprite;
    /// The icon drawn beside the label ("": none, unless the sprite is named like an icon).
    std::string icon;
    List<Binding> onPress;
    List<Binding> onRelease;

    virtual void pressDown();
    virtual void release();
    bool held() const { return held_; }
    /// A hidden hold button lets go.
    void onDisable() override;

    static void describe(TypeBuilder<HoldButton>& t);

private:
    bool held_ = false;
};

/// A hold button that drives: while held it works the driving input like a key of the
/// keyboard. `control` is "forward", "reverse", "left", "right" or "brake"; any other word
/// holds nothing. Its own onPress / onRelease bindings run as for any hold button.
class DriveButton : public HoldButton {
public:
    std::string control = "forward";

    void pressDown() override;
    void release() override;
    void onDestroy() override;

    static void describe(TypeBuilder<DriveButton>& t);

private:
    /// The counter of the control it holds (taken when pressed, so a later change of
    /// `control` lets go of the right one), or null while not held.
    int* holding_ = nullptr;
};

/// A slider between `minValue` and `maxValue`. Scripts read `value`; `onValueChanged` runs
/// with the new value as its argument when the player moves it.
class Slider : public Widget {
public:
    float value = 0;
    float minValue = 0;
    float maxValue = 1;
    bool interactable = true;
    List<Binding> onValueChanged;

    /// Sets the value as the player would (clamped; runs onValueChanged when it changed).
    void setValue(float v);

    static void describe(TypeBuilder<Slider>& t);
};

/// An on-screen steering wheel. A finger turns it about its centre, up to `maxTurn` degrees
/// either way; while held it steers as far as it is turned (full lock at `maxTurn`, clockwise
/// to the right) and let go it springs back to the middle. Its steering adds to the keys' and
/// the drive buttons' (Input::wheelSteering). It is drawn turned as far as the vehicle is
/// steered, so the keys turn it too.
class SteeringWheel : public Widget {
public:
    /// Degrees the wheel turns from the middle to full lock.
    float maxTurn = 135;

    /// A finger drags it round by this many degrees (clockwise positive), holding it.
    void turnBy(float degrees);
    /// Holds it turned to this share of full lock, -1 .. 1 (a finger kept there).
    void holdAt(float steering);
    /// The finger lifts: back to the middle, no more steering from it.
    void letGo();
    bool held() const { return held_; }
    /// Degrees the finger has it turned (0 while nobody holds it).
    float turn() const { return turn_; }
    /// Degrees to draw it turned: the steering the vehicles get now, at this wheel's lock.
    float shownTurn() const;

    void onDisable() override { letGo(); }
    void onDestroy() override { letGo(); }

    static void describe(TypeBuilder<SteeringWheel>& t);

private:
    void write();
    float turn_ = 0;
    bool held_ = false;
};

/// Shows the driving controls of the run-wide control style (Engine::controlStyle) and hides
/// those of the other styles: each list names the objects of one style, and an object may be
/// in several. It looks when it is shown and on every frame tick, so a style chosen meanwhile
/// shows at once.
class ControlStyleLayout : public Component {
public:
    RefList<GameObject> touchButtons;
    RefList<GameObject> tilt;
    RefList<GameObject> steeringWheel;

    void onEnable() override { apply(); }
    void update() override { apply(); }

    static void describe(TypeBuilder<ControlStyleLayout>& t);

private:
    void apply();
};

/// An on-screen joystick that writes the left or right stick of Input.
class Joystick : public Widget {
public:
    /// "left" or "right".
    std::string stick = "left";

    static void describe(TypeBuilder<Joystick>& t);
};

}  // namespace rs

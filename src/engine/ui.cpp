// Widgets: what a press, a hold and a slider move do, and how bindings are run.
#include "engine/ui.hpp"

#include <algorithm>
#include <cmath>

#include "engine/engine.hpp"
#include "engine/game_object.hpp"

namespace rs {

const std::vector<std::string>& iconNames() {
    static const std::vector<std::string> names{
        // Directions and turns.
        "arrow_up", "arrow_down", "arrow_left", "arrow_right", "turn_left", "turn_right", "extend", "retract",
        // Driving.
        "brake", "wheel",
        // Machine work.
        "bucket", "bucket_dump", "claw_open", "claw_close", "hook", "drill", "spray", "mixer", "screw", "dump",
        "blast", "pick_up",
        // Camera views.
        "view_front", "view_rear", "view_top",
        // Game and menu.
        "pause", "play", "sound_on", "sound_off", "home", "restart", "next", "back", "chevron_left",
        "chevron_right", "close", "check", "star", "lock"};
    return names;
}

// Returns an empty text when the name is accepted and the reason when it is not. An empty name
// passes, so a widget may go without an icon; otherwise the match is exact and case-sensitive.
std::string checkIconName(const std::string& name) {
    if (name.empty()) return "";
    const auto& names = iconNames();
    if (std::find(names.begin(), names.end(), name) != names.end()) return "";
    std::string all;
    for (const auto& n : names) all += (all.empty() ? "" : ", ") + n;
    return "names the unknown icon \"" + name + "\" (the icons are " + all + ")";
}

namespace {
template <class T>
void layout(TypeBuilder<T>& t) {
    t.field("anchor", &T::anchor);
    t.field("position", &T::position);
    t.field("size", &T::size);
    t.field("color", &T::color);
    t.field("order", &T::order);
    t.field("fillScreen", &T::fillScreen);
}
}  // namespace

// Runs the bindings in list order, each inside its own guarded call, so a `return` in the lambda
// ends that one binding and the loop goes on to the next.
void runBindings(Component& from, const List<Binding>& bindings, const MethodArg& overrideArg) {
    Engine& engine = from.engine();
    for (const Binding& b : bindings) {
        engine.guarded(from, "binding", [&] {
            if (!b.target) {
                const std::string field = bindings.field() ? bindings.field() : "a binding list";
                // A target that tests false but still has a raw pointer was set once and its
                // object has since gone; without one, the binding was left empty. The message
                // tells the two apart.
                throw ContentFault("field '" + field + "' binds to " +
                                   (b.target.raw() ? "an object that is gone" : "nothing"));
            }
            GameObject& target = b.target.get();
            // An argument from the caller wins over the one stored in the binding: a slider moved
            // to 0.4 passes 0.4 whatever `b.arg` holds. A button press passes none, so `b.arg` is
            // used.
            const MethodArg& arg = std::holds_alternative<std::monostate>(overrideArg) ? b.arg : overrideArg;
            // The object itself is not among its components, so this name is handled before the
            // lookup below, which would not find it.
            if (b.component == "GameObject") {
                if (b.method != "SetActive" || !std::holds_alternative<bool>(arg))
                    throw ContentFault("GameObject bindings offer only SetActive with a flag");
                target.setActive(std::get<bool>(arg));
                return;
            }
            Component* comp = nullptr;
            // The first component of that type wins; a second one of the same type on the object
            // cannot be reached by a binding.
            for (auto& c : target.components())
                if (c->typeName() == b.component) {
                    comp = c.get();
                    break;
                }
            if (!comp) throw ContentFault("object '" + target.path() + "' has no " + b.component);
            const MethodInfo* m = comp->type().method(b.method);
            if (!m) throw ContentFault(b.component + " has no method '" + b.method + "'");
            // The inner guard names the called component and method, where the outer one names the
            // widget. A method with `argIndex` 0 gets an empty argument, so a value set in the
            // binding is dropped.
            engine.guarded(*comp, b.method.c_str(), [&] { m->call(*comp, m->argIndex == 0 ? MethodArg{} : arg); });
        });
    }
}

void Text::describe(TypeBuilder<Text>& t) {
    layout(t);
    t.field("text", &Text::text);
    t.field("fontSize", &Text::fontSize);
    t.field("alignment", &Text::alignment);
    t.method("SetText", &Text::SetText);
}

void Image::describe(TypeBuilder<Image>& t) {
    layout(t);
    t.field("sprite", &Image::sprite);
    t.field("icon", &Image::icon, &checkIconName);
}

// A button that is not interactable still answers a press, through `onLockedClick`; a hidden or
// disabled one runs neither list.
void Button::press() {
    if (!isActiveAndEnabled()) return;
    runBindings(*this, interactable ? onClick : onLockedClick);
}

void Button::describe(TypeBuilder<Button>& t) {
    layout(t);
    t.field("interactable", &Button::interactable);
    t.field("label", &Button::label);
    t.field("sprite", &Button::sprite);
    t.field("icon", &Button::icon, &checkIconName);
    t.field("onClick", &Button::onClick);
    t.field("onLockedClick", &Button::onLockedClick);
    t.field("lockMark", &Button::lockMark);
    t.method("press", &Button::press);
}

void HoldButton::pressDown() {
    if (!isActiveAndEnabled() || held_) return;
    held_ = true;
    runBindings(*this, onPress);
}

// The flag is cleared before the bindings run. If one of them hides this button, the release from
// `onDisable` finds nothing held and `onRelease` does not run twice.
void HoldButton::release() {
    if (!held_) return;
    held_ = false;
    runBindings(*this, onRelease);
}

// A button hidden while pressed still runs `onRelease`, so what `onPress` began is not left going.
void HoldButton::onDisable() { release(); }

namespace {
template <class T>
void holdButtonFields(TypeBuilder<T>& t) {
    layout(t);
    t.field("label", &T::label);
    t.field("sprite", &T::sprite);
    t.field("icon", &T::icon, &checkIconName);
    t.field("onPress", &T::onPress);
    t.field("onRelease", &T::onRelease);
    t.method("pressDown", &T::pressDown);
    t.method("release", &T::release);
}

// Names match exactly. For any other name the result is null, and the button then runs its
// bindings without counting in any control.
int* driveCounter(HeldDriveControls& held, const std::string& control) {
    if (control == "forward") return &held.forward;
    if (control == "reverse") return &held.reverse;
    if (control == "left") return &held.left;
    if (control == "right") return &held.right;
    if (control == "brake") return &held.brake;
    return nullptr;
}
}  // namespace

void HoldButton::describe(TypeBuilder<HoldButton>& t) { holdButtonFields(t); }

// The base class makes the same test, but it is needed here first: a repeated press would raise
// the counter twice while release lowers it once. Counters let two buttons share a control: with
// both "left" buttons down `left` is 2, and letting one go leaves 1.
void DriveButton::pressDown() {
    if (held() || !isActiveAndEnabled()) return;
    holding_ = driveCounter(engine().input().driveButtons, control);
    if (holding_) ++*holding_;
    HoldButton::pressDown();
}

void DriveButton::release() {
    // The pointer kept from the press is used, not `control`, so the counter that was raised is
    // the one lowered. Clearing it makes a second release, as on destroy after hiding, harmless to
    // the count.
    if (holding_) --*holding_;
    holding_ = nullptr;
    HoldButton::release();
}

void DriveButton::onDestroy() { release(); }

void DriveButton::describe(TypeBuilder<DriveButton>& t) {
    holdButtonFields(t);
    t.field("control", &DriveButton::control);
}

void Slider::setValue(float v) {
    // The bounds are sorted first because `std::clamp` needs low before high. A slider running
    // from 10 down to 0 thus clamps 12 to 10.
    v = std::clamp(v, std::min(minValue, maxValue), std::max(minValue, maxValue));
    // Compared after clamping, so dragging further past an end runs no bindings again. The new
    // value is stored before they run, so they can read it from the slider.
    if (v == value) return;
    value = v;
    runBindings(*this, onValueChanged, MethodArg{v});
}

void Slider::describe(TypeBuilder<Slider>& t) {
    layout(t);
    t.field("value", &Slider::value);
    t.field("minValue", &Slider::minValue);
    t.field("maxValue", &Slider::maxValue);
    t.field("interactable", &Slider::interactable);
    t.field("onValueChanged", &Slider::onValueChanged);
    t.method("setValue", &Slider::setValue);
}

void SteeringWheel::turnBy(float degrees) {
    // A NaN would pass through the clamp and stay in `turn_` for every later turn, so it is
    // refused here.
    if (!isActiveAndEnabled() || !std::isfinite(degrees)) return;
    held_ = true;
    // With `maxTurn` 180, a wheel at 150 turned by 50 stops at 180, which `write` passes on as 1.
    turn_ = std::clamp(turn_ + degrees, -maxTurn, maxTurn);
    write();
}

// Takes a share of full lock, not degrees: 0.5 with `maxTurn` 180 sets 90 degrees.
void SteeringWheel::holdAt(float steering) {
    if (!isActiveAndEnabled() || !std::isfinite(steering)) return;
    held_ = true;
    turn_ = std::clamp(steering, -1.0f, 1.0f) * maxTurn;
    write();
}

// Works on a hidden wheel too, unlike the two methods above, so a held wheel can still be centred.
void SteeringWheel::letGo() {
    if (!held_) return;
    held_ = false;
    turn_ = 0;
    write();
}

void SteeringWheel::write() { engine().input().wheelSteering = held_ && maxTurn > 0 ? turn_ / maxTurn : 0; }

// Reads the input's resulting steering rather than `turn_`, so the drawn wheel can differ from the
// hand's turn. Steering of -0.5 with `maxTurn` 180 shows -90.
float SteeringWheel::shownTurn() const { return std::clamp(engine().input().steering, -1.0f, 1.0f) * maxTurn; }

namespace {
std::string checkTurn(const float& v) {
    // Zero is refused because `write` divides by this value; a NaN fails both comparisons and is
    // refused as well.
    if (v > 0 && v <= 720) return "";
    return "must be above 0 and at most 720 (degrees from the middle to full lock)";
}
}  // namespace

void SteeringWheel::describe(TypeBuilder<SteeringWheel>& t) {
    layout(t);
    t.field("maxTurn", &SteeringWheel::maxTurn, &checkTurn);
    t.privateField("turn", &SteeringWheel::turn_);
    t.method("holdAt", &SteeringWheel::holdAt);
    t.method("letGo", &SteeringWheel::letGo);
}

void ControlStyleLayout::apply() {
    const int style = engine().controlStyle;
    // The order is the meaning of `controlStyle`: 0 touch buttons, 1 tilt, 2 steering wheel.
    const RefList<GameObject>* lists[] = {&touchButtons, &tilt, &steeringWheel};
    const auto listed = [&](const GameObject* o, int in) {
        // A style outside 0 to 2 matches no list, so every listed object is hidden.
        if (in < 0 || in > 2) return false;
        for (const auto& r : *lists[in])
            if (r.tryGet() == o) return true;
        return false;
    };
    for (int i = 0; i < 3; ++i)
        for (const auto& r : *lists[i])
            if (GameObject* o = r.tryGet()) {
                // Decided by the current style's list, not the list being walked. An object in
                // both `touchButtons` and `tilt` therefore gets the same answer on both visits and
                // does not flicker off and on.
                const bool show = listed(o, style);
                if (o->activeSelf() != show) o->setActive(show);
            }
}

void ControlStyleLayout::describe(TypeBuilder<ControlStyleLayout>& t) {
    t.field("touchButtons", &ControlStyleLayout::touchButtons);
    t.field("tilt", &ControlStyleLayout::tilt);
    t.field("steeringWheel", &ControlStyleLayout::steeringWheel);
}

void Joystick::describe(TypeBuilder<Joystick>& t) {
    layout(t);
    t.field("stick", &Joystick::stick);
}

RAILSITE_COMPONENT(Text)
RAILSITE_COMPONENT(Image)
RAILSITE_COMPONENT(Button)
RAILSITE_COMPONENT(HoldButton)
RAILSITE_COMPONENT(DriveButton)
RAILSITE_COMPONENT(Slider)
RAILSITE_COMPONENT(Joystick)
RAILSITE_COMPONENT(SteeringWheel)
RAILSITE_COMPONENT(ControlStyleLayout)

}  // namespace rs

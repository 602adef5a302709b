// Widget layout in the window, loading bars, and pointer routing to buttons, hold buttons,
// sliders, joysticks and steering wheels.
#include "app/widget_input.hpp"

#include <algorithm>
#include <cmath>

#include "engine/game_object.hpp"

namespace railsite {

float ScreenLayout::scale() const {
    // An upright window is fitted by kUprightWidth across, with kReferenceWidth as the limit on
    // its height: 720 x 1280 gives min(0.75, 1.0) = 0.75. A square window takes the sideways
    // branch below.
    if (height > width) return std::min(width / kUprightWidth, height / kReferenceWidth);
    return std::min(width / kReferenceWidth, height / kReferenceHeight);
}

// A widget that fills the screen ignores its anchor, position and size. For the others, take a
// 1920 x 1080 window (scale 1.5), anchor (1, 1), position (-100, -100) and size (120, 80): the
// centre is (1770, 930) and the rectangle runs from (1680, 870) to (1860, 990).
Rect ScreenLayout::rectOf(const rs::Widget& w) const {
    if (w.fillScreen) return Rect{glm::vec2(0), glm::vec2(width, height)};
    const float s = scale();
    const glm::vec2 centre = w.anchor * glm::vec2(width, height) + w.position * s;
    // The absolute value keeps min below max for a negative size; otherwise contains() could never
    // be true.
    const glm::vec2 half = glm::abs(w.size) * s * 0.5f;
    return Rect{centre - half, centre + half};
}

glm::vec2 stickValue(const Rect& r, glm::vec2 at) {
    // The shorter side sets the radius, and the floor of one pixel avoids dividing by zero on an
    // empty rectangle.
    const float radius = std::max(std::min(r.size().x, r.size().y) * 0.5f, 1.0f);
    glm::vec2 v = (at - r.centre()) / radius;
    v.y = -v.y;  // the screen's y grows downwards; pushing the stick up means forward
    const float len = glm::length(v);
    // Beyond the rim only the direction counts; inside it the deflection stays proportional.
    return len > 1 ? v / len : v;
}

float sliderValue(const rs::Slider& s, const Rect& r, glm::vec2 at) {
    const glm::vec2 size = r.size();
    // On a slider 200 wide starting at x = 100, a pointer at x = 150 gives t = 0.25, so a range of
    // 0 to 10 yields 2.5. The vertical case measures from the bottom because y grows downwards.
    float t = size.x >= size.y ? (at.x - r.min.x) / std::max(size.x, 1.0f) : (r.max.y - at.y) / std::max(size.y, 1.0f);
    t = std::clamp(t, 0.0f, 1.0f);
    return s.minValue + t * (s.maxValue - s.minValue);
}

namespace {
void collectWidgets(const rs::GameObject& o, std::vector<rs::Widget*>& out) {
    // Stopping here drops the whole subtree, so checking each object's own switch is enough: its
    // parents were checked on the way down.
    if (!o.activeSelf()) return;
    for (const auto& c : o.components())
        if (c->enabled())
            if (auto* w = dynamic_cast<rs::Widget*>(c.get())) out.push_back(w);
    for (const auto& child : o.children()) collectWidgets(*child, out);
}
}  // namespace

std::vector<rs::Widget*> drawnWidgets(const rs::Scene& scene) {
    std::vector<rs::Widget*> out;
    for (const auto& root : scene.roots()) collectWidgets(*root, out);
    // The sort must be stable: pointerDown walks this list backwards, so among equal orders the
    // widget latest in the tree is on top.
    std::stable_sort(out.begin(), out.end(), [](const rs::Widget* a, const rs::Widget* b) { return a->order < b->order; });
    return out;
}

// --- loading bars -------------------------------------------------------------------

bool LoadingBars::isLoadingBar(const rs::Widget& w) {
    return (dynamic_cast<const rs::Slider*>(&w) || dynamic_cast<const rs::Image*>(&w)) &&
           w.gameObject().name() == "LoadingBar";
}

float LoadingBars::fill(const rs::Widget& w, double now, bool loadPending) {
    // Entries are keyed by address, which a new widget may reuse after an old one is destroyed;
    // comparing the liveness tells the two apart and restarts the clock.
    auto [it, added] = shown_.try_emplace(&w);
    Shown& s = it->second;
    // A bar not drawn on the frame before was shown just now (again).
    if (added || s.life != w.liveness() || s.seenFrame + 1 < frame_) {
        s.life = w.liveness();
        s.since = now;
    }
    // Recorded even while a load is pending, so the bar's start time survives until the load is
    // over.
    s.seenFrame = frame_;
    if (loadPending) return 1;
    return static_cast<float>(std::clamp((now - s.since) / kLoadingSeconds, 0.0, 1.0));
}

void LoadingBars::endFrame() {
    // Erase before advancing the counter: the other way round, every bar drawn in this frame would
    // look stale and start again from empty.
    std::erase_if(shown_, [this](const auto& e) { return e.second.seenFrame < frame_; });
    ++frame_;
}

// --- pointers -----------------------------------------------------------------------

namespace {

// handlerFor casts whatever passes this test to a widget without a check, so only types derived
// from rs::Widget may be listed here.
bool takesPointers(const rs::Component& c) {
    return dynamic_cast<const rs::Button*>(&c) || dynamic_cast<const rs::HoldButton*>(&c) ||
           dynamic_cast<const rs::Slider*>(&c) || dynamic_cast<const rs::Joystick*>(&c) ||
           dynamic_cast<const rs::SteeringWheel*>(&c);
}

// The widget an image passes a pointer on to: on its own object or the nearest parent.
rs::Widget* handlerFor(const rs::Widget& image) {
    // A switched-off handler is skipped and the search goes on upwards, so an image can end up
    // working a control further up the tree.
    for (const rs::GameObject* o = &image.gameObject(); o; o = o->parent())
        for (const auto& c : o->components())
            if (c->isActiveAndEnabled() && takesPointers(*c)) return static_cast<rs::Widget*>(c.get());
    return nullptr;
}

}  // namespace

// The result points into grabs_ and is good only until a grab is added or removed.
WidgetInput::Grab* WidgetInput::find(PointerId id) {
    for (auto& g : grabs_)
        if (g.id == id) return &g;
    return nullptr;
}

void WidgetInput::pointerDown(PointerId id, glm::vec2 at, const std::vector<rs::Widget*>& drawn,
                              const ScreenLayout& screen) {
    // A second press of a pointer still held first ends its old grab, which keeps one grab per id
    // and pairs each hold with a release.
    if (find(id)) pointerUp(id, at, screen);
    rs::Widget* hit = nullptr;
    for (auto it = drawn.rbegin(); it != drawn.rend(); ++it) {
        rs::Widget* w = *it;
        // The list dates from the last drawing, so a widget may have been switched off since.
        if (!w->isActiveAndEnabled() || dynamic_cast<rs::Text*>(w)) continue;
        if (!screen.rectOf(*w).contains(at)) continue;
        hit = takesPointers(*w) ? w : handlerFor(*w);
        break;  // the topmost widget under the pointer decides, even when it only blocks
    }
    if (!hit) return;

    if (auto* slider = dynamic_cast<rs::Slider*>(hit)) {
        // The press is swallowed without a grab, so later moves of this pointer do nothing.
        if (!slider->interactable || LoadingBars::isLoadingBar(*slider)) return;
    }
    grabs_.push_back(Grab{id, rs::Ref<rs::Widget>(hit), screen.rectOf(*hit)});
    Grab& g = grabs_.back();
    if (auto* hold = dynamic_cast<rs::HoldButton*>(hit)) {
        if (observer) observer("hold", *hold, 0);
        hold->pressDown();
    } else {
        // The press counts as a first drag: a slider jumps to the pointer and a wheel notes its
        // starting angle, while a button waits for pointerUp.
        drag(g, at, screen);
    }
}

void WidgetInput::drag(Grab& g, glm::vec2 at, const ScreenLayout& screen) {
    rs::Widget* w = g.widget.tryGet();
    if (!w) return;
    // Measured again on each drag, so a resized window or a moved widget still gives the right
    // value.
    g.rect = screen.rectOf(*w);
    if (auto* slider = dynamic_cast<rs::Slider*>(w)) {
        if (slider->interactable && slider->isActiveAndEnabled()) {
            const float v = sliderValue(*slider, g.rect, at);
            if (observer && v != slider->value) observer("slide", *slider, v);
            slider->setValue(v);
        }
    } else if (dynamic_cast<rs::Joystick*>(w)) {
        g.stick = w->isActiveAndEnabled() ? stickValue(g.rect, at) : glm::vec2(0);
    } else if (auto* wheel = dynamic_cast<rs::SteeringWheel*>(w)) {
        // The wheel follows the finger round its centre; near the centre the angle says
        // nothing, so the finger moves there without turning it.
        const glm::vec2 off = at - g.rect.centre();
        // On a wheel 200 pixels across, the dead zone has a radius of 24 pixels.
        const float grip = std::min(g.rect.size().x, g.rect.size().y) * 0.12f;
        if (glm::length(off) < std::max(grip, 1.0f)) {
            // Forgetting the angle means a finger that crosses the centre and comes out on the
            // other side starts afresh instead of swinging the wheel by half a turn.
            g.angleKnown = false;
            if (!wheel->held()) wheel->holdAt(0);
            return;
        }
        const float angle = glm::degrees(std::atan2(off.y, off.x));  // screen y down: clockwise grows
        float turned = g.angleKnown ? angle - g.angle : 0;
        // Takes the short way round where atan2 wraps: from 170 to -170 degrees the difference is
        // -340, which becomes +20.
        if (turned > 180) turned -= 360;
        if (turned < -180) turned += 360;
        g.angle = angle;
        g.angleKnown = true;
        const float was = wheel->turn();
        wheel->turnBy(turned);
        // A movement that leaves the turn unchanged is not reported, but a zero movement is, which
        // covers the first touch.
        if (observer && (wheel->turn() != was || turned == 0))
            observer("slide", *wheel, wheel->maxTurn > 0 ? wheel->turn() / wheel->maxTurn : 0);
    }
}

void WidgetInput::pointerMove(PointerId id, glm::vec2 at, const ScreenLayout& screen) {
    if (Grab* g = find(id)) drag(*g, at, screen);
}

void WidgetInput::pointerUp(PointerId id, glm::vec2 at, const ScreenLayout& screen) {
    auto it = std::find_if(grabs_.begin(), grabs_.end(), [id](const Grab& g) { return g.id == id; });
    if (it == grabs_.end()) return;
    // The grab leaves the list before any callback runs, so pressed() is already false and code
    // run by the press may change grabs_ freely.
    Grab g = std::move(*it);
    grabs_.erase(it);
    rs::Widget* w = g.widget.tryGet();
    if (!w) return;
    if (auto* button = dynamic_cast<rs::Button*>(w)) {
        // A click is a press and a release on the same button, as players expect.
        if (screen.rectOf(*button).contains(at)) {
            if (observer) observer("press", *button, 0);
            button->press();
        }
    } else if (auto* hold = dynamic_cast<rs::HoldButton*>(w)) {
        if (observer) observer("release", *hold, 0);
        hold->release();
    } else if (auto* wheel = dynamic_cast<rs::SteeringWheel*>(w)) {
        if (observer) observer("release", *wheel, 0);
        wheel->letGo();
    }
}

void WidgetInput::releaseAll() {
    // Plain buttons are dropped without a press. Sliders keep their last value, and sticks stop
    // reporting once their grab is gone.
    auto grabs = std::move(grabs_);
    grabs_.clear();
    for (auto& g : grabs)
        if (auto* hold = dynamic_cast<rs::HoldButton*>(g.widget.tryGet())) {
            if (observer) observer("release", *hold, 0);
            hold->release();
        } else if (auto* wheel = dynamic_cast<rs::SteeringWheel*>(g.widget.tryGet())) {
            if (observer) observer("release", *wheel, 0);
            wheel->letGo();
        }
}

std::optional<glm::vec2> WidgetInput::stick(bool left) const {
    for (const auto& g : grabs_) {
        auto* joystick = dynamic_cast<const rs::Joystick*>(g.widget.tryGet());
        // Any name other than "right" counts as the left stick, and the earliest grab wins if two
        // pointers hold sticks on the same side.
        if (joystick && joystick->isActiveAndEnabled() && (joystick->stick != "right") == left) return g.stick;
    }
    return std::nullopt;
}

bool WidgetInput::pressed(const rs::Widget& w) const {
    for (const auto& g : grabs_)
        if (g.widget.tryGet() == &w) return true;
    return false;
}

const rs::Widget* WidgetInput::target(PointerId id) const {
    for (const auto& g : grabs_)
        if (g.id == id) return g.widget.tryGet();
    return nullptr;
}

}  // namespace railsite

// The on-screen widgets' geometry and what pointers do to them. A pointer is the mouse or one
// finger; each finger works its own widget, so a hold button and a joystick can be used at
// once. The topmost widget under a pointer takes it: a button, hold button, slider, joystick
// or steering wheel directly, an image for the nearest such widget on its own object or a parent
// (else the image just blocks what lies below it); labels let pointers through.
#pragma once

#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "engine/ref.hpp"
#include "engine/scene.hpp"
#include "engine/ui.hpp"

namespace railsite {

/// Widget layout is written for this screen; the window scales it.
inline constexpr float kReferenceWidth = 1280;
inline constexpr float kReferenceHeight = 720;
/// How much of the reference screen's width a window held upright shows across. Fitting all
/// of it made the controls on a phone held upright about half the size they have on the same
/// phone held sideways, too small for a thumb; the controls at the two sides of every level
/// still fit side by side in this width (the widest: the loader's buttons and its drive
/// buttons). Centred widgets must not be wider than this.
inline constexpr float kUprightWidth = 960;

struct Rect {
    glm::vec2 min{0}, max{0};
    bool contains(glm::vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
    glm::vec2 centre() const { return (min + max) * 0.5f; }
    glm::vec2 size() const { return max - min; }
};

/// The window the widgets are laid out in, in screen pixels (0, 0 top left, y down).
struct ScreenLayout {
    float width = kReferenceWidth;
    float height = kReferenceHeight;

    /// Reference pixels to window pixels: the whole reference screen fits a window held
    /// sideways; a window held upright shows kUprightWidth of it across.
    float scale() const;
    /// Where a widget is: its anchor is a point of the window, its position an offset from
    /// that point (y down) and its size a width and height, both in reference pixels.
    Rect rectOf(const rs::Widget& w) const;
};

/// Joystick deflection for a pointer at `at` on a joystick drawn in `r`: up and right are
/// positive, the length at most 1.
glm::vec2 stickValue(const Rect& r, glm::vec2 at);

/// Slider value for a pointer at `at` on a slider drawn in `r` (horizontal when wider than tall,
/// minimum at the left or the bottom).
float sliderValue(const rs::Slider& s, const Rect& r, glm::vec2 at);

/// Progress of a widget named "LoadingBar": it fills over kLoadingSeconds of game time from
/// the frame it was first shown, and is full while a scene load is pending.
class LoadingBars {
public:
    static constexpr double kLoadingSeconds = 3.0;
    /// True for a slider or image on an object named "LoadingBar".
    static bool isLoadingBar(const rs::Widget& w);
    /// Fill, 0 .. 1, of a shown loading bar at game time `now`.
    float fill(const rs::Widget& w, double now, bool loadPending);
    /// Call once per drawn frame, after every fill() of that frame.
    void endFrame();

private:
    struct Shown {
        std::shared_ptr<rs::Liveness> life;
        double since = 0;
        unsigned long seenFrame = 0;
    };
    std::unordered_map<const rs::Widget*, Shown> shown_;
    unsigned long frame_ = 1;
};

/// The shown, switched-on widgets of a scene in drawing order: lowest `order` first, tree
/// order among equals (what the window draws, for routing pointers without a window).
std::vector<rs::Widget*> drawnWidgets(const rs::Scene& scene);

/// Routes pointers to widgets. The widget list is the one drawn last, lowest first.
class WidgetInput {
public:
    using PointerId = std::int64_t;
    static constexpr PointerId kMouse = -1;

    void pointerDown(PointerId id, glm::vec2 at, const std::vector<rs::Widget*>& drawn, const ScreenLayout& screen);
    void pointerMove(PointerId id, glm::vec2 at, const ScreenLayout& screen);
    void pointerUp(PointerId id, glm::vec2 at, const ScreenLayout& screen);
    /// Lets go of everything, as if every pointer lifted outside its widget.
    void releaseAll();

    /// Deflection of the on-screen stick ("left" or "right") while a pointer holds it.
    std::optional<glm::vec2> stick(bool left) const;
    /// A pointer is down on this widget (it is drawn pressed).
    bool pressed(const rs::Widget& w) const;
    /// The widget a pointer went down on takes it (for tests and drawing).
    const rs::Widget* target(PointerId id) const;

    /// Told of each press, hold, release and slider move a pointer makes, just before it
    /// takes effect ("press", "hold", "release", "slide" with the new value): for recording.
    std::function<void(const char* verb, const rs::Widget& widget, float value)> observer;

private:
    struct Grab {
        PointerId id;
        rs::Ref<rs::Widget> widget;
        Rect rect;  // where it was when the pointer went down
        glm::vec2 stick{0};
        float angle = 0;  // a steering wheel: the pointer's angle round its centre, degrees
        bool angleKnown = false;
    };
    Grab* find(PointerId id);
    void drag(Grab& g, glm::vec2 at, const ScreenLayout& screen);

    std::vector<Grab> grabs_;
};

}  // namespace railsite

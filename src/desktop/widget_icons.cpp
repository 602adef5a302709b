// The icons, each drawn in a box from -1 to 1 on both axes (y down), scaled, turned and moved
// into place by a Pen. Strokes and shapes stay inside about 0.9 of the box so a frame around
// the icon never touches them.
#include "desktop/widget_icons.hpp"

#include <imgui.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <utility>
#include <vector>

namespace railsite::desktop {

namespace {

constexpr float kPi = 3.14159265f;
float radians(float degrees) { return degrees * kPi / 180.0f; }

// Draws in the icon's own box: `at` maps a point of the box to the window.
class Pen {
public:
    Pen(ImDrawList& dl, glm::vec2 centre, float size, unsigned ink, unsigned face, float turnDegrees = 0)
        : dl_(dl), centre_(centre), half_(size * 0.5f), ink_(ink), face_(face),
          cos_(std::cos(radians(turnDegrees))), sin_(std::sin(radians(turnDegrees))) {}

    // The same box, mirrored left to right and/or turned further about a point of the box.
    Pen mirrored() const {
        Pen p = *this;
        p.mirror_ = !mirror_;
        return p;
    }
    Pen turned(float degrees, ImVec2 about = {0, 0}) const {
        Pen p = *this;
        if (p.turnCount_ < p.localTurns_.size())
            p.localTurns_[p.turnCount_++] = Turn{std::cos(radians(degrees)), std::sin(radians(degrees)), about};
        return p;
    }

    ImVec2 at(float x, float y) const {
        for (std::size_t i = turnCount_; i-- > 0;) {
            const Turn& t = localTurns_[i];
            const float dx = x - t.about.x, dy = y - t.about.y;
            x = t.about.x + dx * t.c - dy * t.s;
            y = t.about.y + dx * t.s + dy * t.c;
        }
        if (mirror_) x = -x;
        return ImVec2(centre_.x + (x * cos_ - y * sin_) * half_, centre_.y + (x * sin_ + y * cos_) * half_);
    }
    ImVec2 at(ImVec2 p) const { return at(p.x, p.y); }
    float len(float v) const { return v * half_; }
    unsigned ink() const { return ink_; }
    unsigned face() const { return face_; }

    // A filled convex shape, corners in order.
    void fill(std::initializer_list<ImVec2> points, bool inFace = false) const {
        points_.clear();
        for (const ImVec2& p : points) points_.push_back(at(p));
        fillPoints(inFace ? face_ : ink_);
    }
    // A rectangle of the box (turned with the pen).
    void box(float x0, float y0, float x1, float y1, bool inFace = false) const {
        fill({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, inFace);
    }
    void disc(float x, float y, float r, bool inFace = false) const {
        dl_.AddCircleFilled(at(x, y), len(r), inFace ? face_ : ink_, 24);
    }
    void ring(float x, float y, float r, float width) const {
        dl_.AddCircle(at(x, y), len(r), ink_, 32, len(width));
    }
    // A line with round ends.
    void line(ImVec2 a, ImVec2 b, float width, bool inFace = false) const {
        const unsigned colour = inFace ? face_ : ink_;
        dl_.AddLine(at(a), at(b), colour, len(width));
        dl_.AddCircleFilled(at(a), len(width) * 0.5f, colour, 12);
        dl_.AddCircleFilled(at(b), len(width) * 0.5f, colour, 12);
    }
    void polyline(std::initializer_list<ImVec2> points, float width) const {
        const ImVec2* prev = nullptr;
        for (const ImVec2& p : points) {
            if (prev) line(*prev, p, width);
            prev = &p;
        }
    }
    // An arc from angle a0 to a1 (degrees; 0 points right, 90 down), stroked.
    void arc(float x, float y, float r, float a0, float a1, float width) const {
        points_.clear();
        arcPoints(x, y, r, a0, a1);
        dl_.AddPolyline(points_.data(), static_cast<int>(points_.size()), ink_, 0, len(width));
        dl_.AddCircleFilled(points_.front(), len(width) * 0.5f, ink_, 12);
        dl_.AddCircleFilled(points_.back(), len(width) * 0.5f, ink_, 12);
    }
    // A pie slice (or a half disc): the centre, then the arc.
    void sector(float x, float y, float r, float a0, float a1) const {
        points_.clear();
        points_.push_back(at(x, y));
        arcPoints(x, y, r, a0, a1);
        fillPoints(ink_);
    }
    // A star of `n` points between radii `outer` and `inner`, the first point straight up: the
    // inner polygon, and each point as a triangle whose base reaches into it (so no seam of
    // edge smoothing shows between the parts).
    void star(int n, float outer, float inner) const {
        auto corner = [&](float k, float r) {
            const float a = radians(-90.0f + 360.0f * k / static_cast<float>(n));
            return ImVec2(std::cos(a) * r, std::sin(a) * r);
        };
        points_.clear();
        for (int i = 0; i < n; ++i) points_.push_back(at(corner(static_cast<float>(i) + 0.5f, inner)));
        fillPoints(ink_);
        for (int i = 0; i < n; ++i) {
            const float k = static_cast<float>(i);
            fill({corner(k - 0.5f, inner * 0.85f), corner(k, outer), corner(k + 0.5f, inner * 0.85f)});
        }
    }
    // An arrowhead with its tip at (x, y), pointing along `degrees`.
    void head(float x, float y, float degrees, float length, float width) const {
        const float a = radians(degrees), dx = std::cos(a), dy = std::sin(a);
        const ImVec2 back(x - dx * length, y - dy * length);
        fill({{x, y}, {back.x - dy * width * 0.5f, back.y + dx * width * 0.5f},
              {back.x + dy * width * 0.5f, back.y - dx * width * 0.5f}});
    }

private:
    struct Turn {
        float c = 1, s = 0;
        ImVec2 about;
    };
    void arcPoints(float x, float y, float r, float a0, float a1) const {
        const int steps = std::max(6, static_cast<int>(std::abs(a1 - a0) / 10.0f));
        for (int i = 0; i <= steps; ++i) {
            const float a = radians(a0 + (a1 - a0) * static_cast<float>(i) / static_cast<float>(steps));
            points_.push_back(at(x + std::cos(a) * r, y + std::sin(a) * r));
        }
    }
    void fillPoints(unsigned colour) const {
        // ImGui's edge smoothing wants the corners clockwise on the screen; mirrors and
        // hand-written shapes may give either way round.
        float area = 0;
        for (std::size_t i = 0; i < points_.size(); ++i) {
            const ImVec2 a = points_[i], b = points_[(i + 1) % points_.size()];
            area += a.x * b.y - b.x * a.y;
        }
        if (area < 0) std::reverse(points_.begin(), points_.end());
        dl_.AddConvexPolyFilled(points_.data(), static_cast<int>(points_.size()), colour);
    }

    ImDrawList& dl_;
    glm::vec2 centre_;
    float half_;
    unsigned ink_, face_;
    float cos_, sin_;
    bool mirror_ = false;
    std::array<Turn, 2> localTurns_{};  // turns of parts of an icon, innermost last
    std::size_t turnCount_ = 0;
    static std::vector<ImVec2> points_;  // reused from shape to shape
};

std::vector<ImVec2> Pen::points_;

constexpr float kStroke = 0.2f;  // the width of most lines, in the box

// An arrow pointing up; the pen turns it.
void arrow(const Pen& p) {
    p.fill({{0, -0.85f}, {0.78f, -0.02f}, {-0.78f, -0.02f}});
    p.box(-0.3f, -0.1f, 0.3f, 0.82f);
}

// A curved arrow over the top, from left to right (a clockwise turn seen from above).
void turnRight(const Pen& p) {
    constexpr float cy = 0.42f, r = 0.74f, end = 318;
    p.arc(0, cy, r, 182, end, 0.26f);
    const float a = radians(end), dx = -std::sin(a), dy = std::cos(a);
    p.head(std::cos(a) * r + dx * 0.56f, cy + std::sin(a) * r + dy * 0.56f, std::atan2(dy, dx) * 180 / kPi, 0.62f, 0.74f);
}

// Something pushed away from a wall on the left.
void extend(const Pen& p) {
    p.box(-0.88f, -0.7f, -0.68f, 0.7f);
    p.box(-0.62f, -0.14f, 0.2f, 0.14f);
    p.fill({{0.88f, 0}, {0.2f, -0.55f}, {0.2f, 0.55f}});
}

void retract(const Pen& p) {
    p.box(-0.88f, -0.7f, -0.68f, 0.7f);
    p.fill({{-0.6f, 0}, {0.08f, -0.55f}, {0.08f, 0.55f}});
    p.box(0.04f, -0.14f, 0.86f, 0.14f);
}

// The brake lamp of a dashboard: a ring in brackets with "!" inside.
void brake(const Pen& p) {
    p.ring(0, 0, 0.48f, 0.16f);
    p.arc(0, 0, 0.8f, 140, 220, 0.15f);
    p.arc(0, 0, 0.8f, -40, 40, 0.15f);
    p.box(-0.075f, -0.3f, 0.075f, 0.08f);
    p.disc(0, 0.22f, 0.085f);
}

// A steering wheel.
void wheel(const Pen& p) {
    p.ring(0, 0, 0.78f, 0.17f);
    p.disc(0, 0, 0.22f);
    p.line({-0.75f, -0.05f}, {0, 0}, 0.17f);
    p.line({0.75f, -0.05f}, {0, 0}, 0.17f);
    p.line({0, 0.75f}, {0, 0}, 0.17f);
}

// A digging bucket, open side up, heaped with earth.
void bucketShape(const Pen& p) {
    p.polyline({{-0.78f, -0.12f}, {-0.55f, 0.72f}, {0.55f, 0.72f}, {0.78f, -0.12f}}, 0.18f);
    p.fill({{-0.66f, 0.0f}, {0.66f, 0.0f}, {0.5f, 0.6f}, {-0.5f, 0.6f}});
    p.disc(-0.34f, -0.08f, 0.3f);
    p.disc(0.32f, -0.1f, 0.32f);
    p.disc(0.0f, -0.3f, 0.36f);
    p.line({-0.66f, 0.08f}, {0.66f, 0.08f}, 0.07f, true);
}

// The bucket tipped over, empty, its load falling out.
void bucketDump(const Pen& p) {
    const Pen tipped = p.turned(115);
    tipped.polyline({{-0.62f, -0.45f}, {-0.45f, 0.2f}, {0.45f, 0.2f}, {0.62f, -0.45f}}, 0.22f);
    tipped.line({-0.45f, 0.2f}, {0.45f, 0.2f}, 0.3f);
    p.disc(0.32f, 0.1f, 0.14f);
    p.disc(0.5f, 0.45f, 0.14f);
    p.disc(0.26f, 0.62f, 0.12f);
    p.disc(0.58f, 0.84f, 0.11f);
}

// A grab's two jaws hanging from a pivot, apart or shut.
void claw(const Pen& p, bool open) {
    p.box(-0.09f, -0.95f, 0.09f, -0.55f);
    p.disc(0, -0.55f, 0.2f);
    for (const Pen& side : {p, p.mirrored()}) {
        if (open)
            side.polyline({{-0.05f, -0.5f}, {-0.62f, 0.05f}, {-0.42f, 0.72f}}, 0.2f);
        else
            side.polyline({{-0.05f, -0.5f}, {-0.42f, 0.05f}, {-0.1f, 0.62f}}, 0.2f);
    }
}

// A crane hook on its cable under a block.
void hook(const Pen& p) {
    p.box(0.06f, -0.95f, 0.2f, -0.62f);
    p.fill({{-0.2f, -0.64f}, {0.46f, -0.64f}, {0.38f, -0.3f}, {-0.12f, -0.3f}});
    p.box(0.04f, -0.32f, 0.22f, 0.3f);
    p.arc(-0.2f, 0.3f, 0.33f, 0, 180, 0.2f);
    p.head(-0.53f, -0.05f, -90, 0.34f, 0.36f);
}

// A drill: the chuck on top, the fluted bit pointing down.
void drill(const Pen& p) {
    p.box(-0.42f, -0.92f, 0.42f, -0.5f);
    p.box(-0.2f, -0.54f, 0.2f, -0.36f);
    p.fill({{-0.3f, -0.38f}, {0.3f, -0.38f}, {0, 0.92f}});
    for (float y : {-0.2f, 0.1f, 0.4f}) p.line({-0.3f, y + 0.1f}, {0.3f, y - 0.1f}, 0.08f, true);
}

// A nozzle on the left and a fan of drops.
void spray(const Pen& p) {
    p.box(-0.9f, -0.2f, -0.45f, 0.2f);
    p.fill({{-0.48f, -0.28f}, {-0.2f, -0.12f}, {-0.2f, 0.12f}, {-0.48f, 0.28f}});
    const std::array<std::pair<ImVec2, float>, 8> drops{{{{0.1f, -0.3f}, 0.1f},
                                                         {{0.15f, 0.05f}, 0.1f},
                                                         {{0.1f, 0.38f}, 0.1f},
                                                         {{0.45f, -0.55f}, 0.11f},
                                                         {{0.5f, -0.12f}, 0.11f},
                                                         {{0.5f, 0.28f}, 0.11f},
                                                         {{0.82f, -0.32f}, 0.12f},
                                                         {{0.82f, 0.18f}, 0.12f}}};
    for (const auto& [at, r] : drops) p.disc(at.x, at.y, r);
}

// A mixer's drum, tilted, with its spiral blades.
void mixer(const Pen& p) {
    const Pen drum = p.turned(-18);
    drum.fill({{-0.85f, -0.22f}, {-0.55f, -0.52f}, {0.55f, -0.42f}, {0.88f, -0.14f}, {0.88f, 0.14f},
               {0.55f, 0.42f}, {-0.55f, 0.52f}, {-0.85f, 0.22f}});
    for (float x : {-0.45f, -0.05f, 0.35f}) drum.line({x, -0.38f}, {x + 0.28f, 0.38f}, 0.1f, true);
    p.box(-0.75f, 0.62f, 0.75f, 0.8f);
}

// A screw: the slotted head, the threaded shank, the point.
void screw(const Pen& p) {
    p.fill({{-0.5f, -0.62f}, {-0.42f, -0.9f}, {0.42f, -0.9f}, {0.5f, -0.62f}});
    p.box(-0.07f, -0.9f, 0.07f, -0.7f, true);
    p.box(-0.2f, -0.64f, 0.2f, 0.55f);
    p.fill({{-0.2f, 0.53f}, {0.2f, 0.53f}, {0, 0.92f}});
    for (float y : {-0.38f, -0.12f, 0.14f, 0.4f}) p.line({-0.4f, y + 0.1f}, {0.4f, y - 0.1f}, 0.1f);
}

// A tipper truck with its body raised and the load sliding out behind.
void dump(const Pen& p) {
    p.box(-0.75f, 0.2f, 0.9f, 0.38f);
    p.fill({{0.45f, -0.3f}, {0.75f, -0.3f}, {0.9f, -0.05f}, {0.9f, 0.22f}, {0.45f, 0.22f}});
    p.box(0.55f, -0.22f, 0.74f, -0.04f, true);
    p.disc(-0.45f, 0.52f, 0.2f);
    p.disc(0.55f, 0.52f, 0.2f);
    p.disc(-0.45f, 0.52f, 0.08f, true);
    p.disc(0.55f, 0.52f, 0.08f, true);
    const Pen body = p.turned(-32, {-0.72f, 0.15f});
    body.fill({{-0.78f, -0.32f}, {0.35f, -0.32f}, {0.35f, 0.12f}, {-0.72f, 0.12f}});
    p.disc(-0.86f, 0.25f, 0.1f);
    p.disc(-0.9f, 0.55f, 0.09f);
    p.disc(-0.78f, 0.8f, 0.08f);
}

// A burst.
void blast(const Pen& p) {
    p.star(9, 0.92f, 0.45f);
    p.disc(0, 0, 0.2f, true);
}

// A load with an arrow lifting it.
void pickUp(const Pen& p) {
    p.fill({{0, -0.92f}, {0.5f, -0.42f}, {-0.5f, -0.42f}});
    p.box(-0.15f, -0.46f, 0.15f, 0.02f);
    p.box(-0.55f, 0.16f, 0.55f, 0.86f);
    p.box(-0.55f, 0.38f, 0.55f, 0.46f, true);
}

// A small train, and a camera on its nose looking ahead, on its tail looking back, or above it
// looking down.
enum class View { Front, Rear, Top };
void trainView(const Pen& p, View view) {
    p.box(-0.85f, 0.12f, 0.5f, 0.62f);
    p.fill({{0.48f, 0.12f}, {0.68f, 0.12f}, {0.9f, 0.42f}, {0.9f, 0.62f}, {0.48f, 0.62f}});
    p.box(-0.7f, 0.22f, -0.45f, 0.4f, true);
    p.box(-0.3f, 0.22f, -0.05f, 0.4f, true);
    p.disc(-0.55f, 0.72f, 0.14f);
    p.disc(0.5f, 0.72f, 0.14f);
    // The camera: a body with its lens towards the train.
    const float cx = view == View::Front ? 0.45f : view == View::Rear ? -0.5f : 0.0f;
    const float cy = view == View::Top ? -0.6f : -0.42f;
    const float look = view == View::Front ? 0.0f : view == View::Rear ? 180.0f : 90.0f;
    const Pen cam = p.turned(look, {cx, cy});
    cam.box(cx - 0.3f, cy - 0.2f, cx + 0.14f, cy + 0.2f);
    cam.fill({{cx + 0.1f, cy - 0.1f}, {cx + 0.36f, cy - 0.24f}, {cx + 0.36f, cy + 0.24f}, {cx + 0.1f, cy + 0.1f}});
}

void pause(const Pen& p) {
    p.box(-0.5f, -0.72f, -0.14f, 0.72f);
    p.box(0.14f, -0.72f, 0.5f, 0.72f);
}

void play(const Pen& p) { p.fill({{-0.5f, -0.78f}, {0.78f, 0}, {-0.5f, 0.78f}}); }

void speaker(const Pen& p) {
    p.box(-0.88f, -0.25f, -0.5f, 0.25f);
    p.fill({{-0.52f, -0.25f}, {-0.02f, -0.7f}, {-0.02f, 0.7f}, {-0.52f, 0.25f}});
}

void soundOn(const Pen& p) {
    speaker(p);
    p.arc(-0.05f, 0, 0.38f, -45, 45, 0.13f);
    p.arc(-0.05f, 0, 0.7f, -50, 50, 0.13f);
}

void soundOff(const Pen& p) {
    speaker(p);
    p.line({0.28f, -0.32f}, {0.86f, 0.32f}, 0.15f);
    p.line({0.28f, 0.32f}, {0.86f, -0.32f}, 0.15f);
}

void home(const Pen& p) {
    p.fill({{-0.92f, -0.02f}, {0, -0.88f}, {0.92f, -0.02f}});
    p.box(-0.6f, -0.1f, 0.6f, 0.82f);
    p.box(-0.17f, 0.32f, 0.17f, 0.82f, true);
}

// A round arrow going anticlockwise: "again".
void restart(const Pen& p) {
    p.arc(0, 0.05f, 0.62f, -40, 235, kStroke);
    const float a = radians(-40);
    p.head(std::cos(a) * 0.62f + 0.02f, 0.05f + std::sin(a) * 0.62f - 0.32f, -105, 0.48f, 0.56f);
}

void next(const Pen& p) {
    p.fill({{-0.7f, -0.7f}, {0.38f, 0}, {-0.7f, 0.7f}});
    p.box(0.42f, -0.7f, 0.68f, 0.7f);
}

// A bent arrow: go back the way you came.
void back(const Pen& p) {
    p.arc(0.2f, 0.08f, 0.42f, -90, 90, kStroke);
    p.box(-0.35f, -0.44f, 0.2f, -0.24f);
    p.line({0.2f, 0.5f}, {-0.3f, 0.5f}, kStroke);
    p.fill({{-0.88f, -0.34f}, {-0.3f, -0.78f}, {-0.3f, 0.1f}});
}

void chevron(const Pen& p) { p.polyline({{0.3f, -0.72f}, {-0.36f, 0}, {0.3f, 0.72f}}, 0.26f); }

void close(const Pen& p) {
    p.line({-0.6f, -0.6f}, {0.6f, 0.6f}, 0.24f);
    p.line({-0.6f, 0.6f}, {0.6f, -0.6f}, 0.24f);
}

void check(const Pen& p) { p.polyline({{-0.7f, 0.02f}, {-0.22f, 0.5f}, {0.74f, -0.56f}}, 0.24f); }

void star(const Pen& p) { p.star(5, 0.95f, 0.4f); }

// A padlock: a shackle arching over a body with a keyhole.
void padlock(const Pen& p) {
    p.arc(0, -0.22f, 0.4f, 180, 360, 0.2f);
    p.box(-0.5f, -0.24f, -0.3f, -0.04f);
    p.box(0.3f, -0.24f, 0.5f, -0.04f);
    p.fill({{-0.66f, -0.08f}, {0.66f, -0.08f}, {0.66f, 0.78f}, {-0.66f, 0.78f}});
    p.disc(0, 0.26f, 0.13f, true);
    p.fill({{-0.06f, 0.3f}, {0.06f, 0.3f}, {0.1f, 0.58f}, {-0.1f, 0.58f}}, true);
}

using Painter = void (*)(const Pen&);

struct IconEntry {
    std::string_view name;
    Painter paint;
    float turn = 0;      // degrees the whole icon is turned
    bool mirror = false;  // drawn mirrored left to right
};

const std::array kIcons{
    IconEntry{"arrow_up", arrow},
    IconEntry{"arrow_down", arrow, 180},
    IconEntry{"arrow_left", arrow, -90},
    IconEntry{"arrow_right", arrow, 90},
    IconEntry{"turn_left", turnRight, 0, true},
    IconEntry{"turn_right", turnRight},
    IconEntry{"extend", extend},
    IconEntry{"retract", retract},
    IconEntry{"brake", brake},
    IconEntry{"wheel", wheel},
    IconEntry{"bucket", bucketShape},
    IconEntry{"bucket_dump", bucketDump},
    IconEntry{"claw_open", [](const Pen& p) { claw(p, true); }},
    IconEntry{"claw_close", [](const Pen& p) { claw(p, false); }},
    IconEntry{"hook", hook},
    IconEntry{"drill", drill},
    IconEntry{"spray", spray},
    IconEntry{"mixer", mixer},
    IconEntry{"screw", screw},
    IconEntry{"dump", dump},
    IconEntry{"blast", blast},
    IconEntry{"pick_up", pickUp},
    IconEntry{"view_front", [](const Pen& p) { trainView(p, View::Front); }},
    IconEntry{"view_rear", [](const Pen& p) { trainView(p, View::Rear); }},
    IconEntry{"view_top", [](const Pen& p) { trainView(p, View::Top); }},
    IconEntry{"pause", pause},
    IconEntry{"play", play},
    IconEntry{"sound_on", soundOn},
    IconEntry{"sound_off", soundOff},
    IconEntry{"home", home},
    IconEntry{"restart", restart},
    IconEntry{"next", next},
    IconEntry{"back", back},
    IconEntry{"chevron_left", chevron},
    IconEntry{"chevron_right", chevron, 0, true},
    IconEntry{"close", close},
    IconEntry{"check", check},
    IconEntry{"star", star},
    IconEntry{"lock", padlock},
};

const IconEntry* find(std::string_view name) {
    for (const IconEntry& e : kIcons)
        if (e.name == name) return &e;
    return nullptr;
}

}  // namespace

bool hasIcon(std::string_view name) { return find(name) != nullptr; }

bool drawIcon(ImDrawList& dl, std::string_view name, glm::vec2 centre, float size, unsigned ink, unsigned face) {
    const IconEntry* e = find(name);
    if (!e || size < 2) return false;
    const Pen pen(dl, centre, size, ink, face, e->turn);
    e->paint(e->mirror ? pen.mirrored() : pen);
    return true;
}

}  // namespace railsite::desktop

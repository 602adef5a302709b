// The controls as a player meets them in every level of both flows and on every panel of the
// menus, at the window shapes of phones held either way, of a tablet and of desktops: each
// playthrough is played, and a tour of the menus' panels, and on their frames every shown
// control (button, hold button, slider, stick, steering wheel) and every shown line of words
// must lie inside the window, a control must not overlap another control, and it must not lie
// under a panel drawn over it (a panel over the whole screen, a dimming, is meant to take the
// touches: what lies under it is out of play and let be). The plays are in the touch-button
// style; the steering wheel that the other style shows in place of LEFT and RIGHT is looked at
// where it would be.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/scenario.hpp"
#include "app/scenario_run.hpp"
#include "app/widget_input.hpp"
#include "engine/engine.hpp"
#include "engine/game_object.hpp"
#include "engine/scene.hpp"
#include "engine/ui.hpp"

namespace {

using railsite::Rect;
using railsite::ScreenLayout;

struct Window {
    const char* name;
    float width, height;
};
constexpr Window kWindows[] = {
    {"portrait 720x1280", 720, 1280}, {"tall portrait 1080x2340", 1080, 2340}, {"desktop 1280x720", 1280, 720},
    {"phone 780x360", 780, 360},      {"wide phone 2340x1080", 2340, 1080}, {"tablet 1024x768", 1024, 768},
};

bool isControl(const rs::Widget& w) {
    if (railsite::LoadingBars::isLoadingBar(w)) return false;
    return dynamic_cast<const rs::Button*>(&w) || dynamic_cast<const rs::HoldButton*>(&w) ||
           dynamic_cast<const rs::Slider*>(&w) || dynamic_cast<const rs::Joystick*>(&w) ||
           dynamic_cast<const rs::SteeringWheel*>(&w);
}

bool isAbove(const rs::GameObject& maybeParent, const rs::GameObject& o) {
    for (const rs::GameObject* p = o.parent(); p; p = p->parent())
        if (p == &maybeParent) return true;
    return false;
}

// Overlap of more than a pixel each way.
bool overlap(const Rect& a, const Rect& b) {
    return std::min(a.max.x, b.max.x) - std::max(a.min.x, b.min.x) > 1 &&
           std::min(a.max.y, b.max.y) - std::max(a.min.y, b.min.y) > 1;
}

bool coversReferenceScreen(const rs::Widget& w) {
    if (w.fillScreen) return true;
    const Rect r = ScreenLayout{}.rectOf(w);
    return r.min.x <= 0 && r.min.y <= 0 && r.max.x >= railsite::kReferenceWidth && r.max.y >= railsite::kReferenceHeight;
}

// Plays a file and gathers what is wrong with the layout, one line per fault and window.
class LayoutWatch {
public:
    std::set<std::string> faults;
    int framesLooked = 0;

    void look(const rs::Engine& engine) {
        const rs::Scene* scene = engine.scene();
        if (!scene) return;
        ++framesLooked;
        const std::vector<rs::Widget*> drawn = railsite::drawnWidgets(*scene);
        for (const Window& win : kWindows) {
            const ScreenLayout screen{win.width, win.height};
            std::vector<std::pair<const rs::Widget*, Rect>> controls;
            for (std::size_t i = 0; i < drawn.size(); ++i) {
                const rs::Widget& w = *drawn[i];
                if (const auto* t = dynamic_cast<const rs::Text*>(&w); t && !t->text.empty() && w.isActiveAndEnabled()) {
                    const Rect r = screen.rectOf(w);
                    if (r.min.x < -1 || r.min.y < -1 || r.max.x > win.width + 1 || r.max.y > win.height + 1)
                        say(win, "the words of " + w.gameObject().path() + " reach outside the window");
                }
                if (!w.isActiveAndEnabled() || !isControl(w) || underACover(drawn, i)) continue;
                const Rect r = screen.rectOf(w);
                if (r.min.x < -1 || r.min.y < -1 || r.max.x > win.width + 1 || r.max.y > win.height + 1)
                    say(win, w.gameObject().path() + " reaches outside the window");
                for (auto& [other, otherRect] : controls)
                    if (overlap(r, otherRect) && !isAbove(other->gameObject(), w.gameObject()) &&
                        !isAbove(w.gameObject(), other->gameObject()) && !twins(w, r, *other, otherRect))
                        say(win, w.gameObject().path() + " overlaps " + other->gameObject().path());
                // A panel drawn over it, other than a cover of the whole screen or a part of a
                // control (its icon, its label's backing).
                for (std::size_t j = i + 1; j < drawn.size(); ++j) {
                    const rs::Widget& top = *drawn[j];
                    if (!top.isActiveAndEnabled() || dynamic_cast<const rs::Text*>(&top) || isControl(top)) continue;
                    if (coversReferenceScreen(top) || top.color.a <= 0.01f) continue;
                    if (&top.gameObject() == &w.gameObject() || isAbove(w.gameObject(), top.gameObject())) continue;
                    if (partOfAControl(top)) continue;
                    if (overlap(r, screen.rectOf(top)))
                        say(win, top.gameObject().path() + " is drawn over " + w.gameObject().path());
                }
                controls.emplace_back(&w, r);
            }
            lookAtTheWheelStyle(*scene, drawn, screen, win, controls);
        }
    }

private:
    // The steering-wheel control style, as it would be laid out now: the controls its layout
    // hides give way to the ones it shows (the wheel), which must fit among the rest.
    void lookAtTheWheelStyle(const rs::Scene& scene, const std::vector<rs::Widget*>& drawn, const ScreenLayout& screen,
                             const Window& win, const std::vector<std::pair<const rs::Widget*, Rect>>& controls) {
        std::vector<const rs::ControlStyleLayout*> layouts;
        for (const auto& root : scene.roots()) collectLayouts(*root, layouts);
        for (const rs::ControlStyleLayout* layout : layouts) {
            const auto listed = [](const rs::RefList<rs::GameObject>& list, const rs::GameObject& o) {
                for (const auto& r : list)
                    if (const rs::GameObject* x = r.tryGet(); x && (x == &o || isAbove(*x, o))) return true;
                return false;
            };
            for (const auto& ref : layout->steeringWheel) {
                const rs::GameObject* shown = ref.tryGet();
                if (!shown) continue;
                for (const auto& c : shown->components()) {
                    const auto* wheel = dynamic_cast<const rs::Widget*>(c.get());
                    if (!wheel || !isControl(*wheel) || coveredAt(drawn, wheel->order)) continue;
                    const Rect r = screen.rectOf(*wheel);
                    const std::string name = shown->path() + " (the steering-wheel style)";
                    if (r.min.x < -1 || r.min.y < -1 || r.max.x > win.width + 1 || r.max.y > win.height + 1)
                        say(win, name + " reaches outside the window");
                    for (const auto& [other, otherRect] : controls) {
                        const rs::GameObject& o = other->gameObject();
                        if (listed(layout->touchButtons, o) || listed(layout->tilt, o)) continue;  // they give way
                        if (overlap(r, otherRect)) say(win, name + " overlaps " + o.path());
                    }
                }
            }
        }
    }
    // A cover of the whole screen shown at or above this drawing order.
    static bool coveredAt(const std::vector<rs::Widget*>& drawn, int order) {
        for (const rs::Widget* w : drawn)
            if (w->order >= order && w->isActiveAndEnabled() && dynamic_cast<const rs::Image*>(w) &&
                coversReferenceScreen(*w) && w->color.a > 0.01f)
                return true;
        return false;
    }
    static void collectLayouts(const rs::GameObject& o, std::vector<const rs::ControlStyleLayout*>& out) {
        if (!o.activeSelf()) return;
        if (const auto* l = o.getComponent<rs::ControlStyleLayout>(); l && l->enabled()) out.push_back(l);
        for (const auto& child : o.children()) collectLayouts(*child, out);
    }
    // The same control of two panels laid out alike and shown together (a level that ends
    // through both flows' end panels): the one drawn on top hides the other exactly.
    static bool twins(const rs::Widget& a, const Rect& ra, const rs::Widget& b, const Rect& rb) {
        return a.gameObject().name() == b.gameObject().name() && ra.min == rb.min && ra.max == rb.max;
    }
    // A cover of the whole screen drawn over it takes its touches: it is out of play, as the
    // HUD under an end panel's dimming is.
    static bool underACover(const std::vector<rs::Widget*>& drawn, std::size_t i) {
        for (std::size_t j = i + 1; j < drawn.size(); ++j)
            if (drawn[j]->isActiveAndEnabled() && dynamic_cast<const rs::Image*>(drawn[j]) &&
                coversReferenceScreen(*drawn[j]) && drawn[j]->color.a > 0.01f)
                return true;
        return false;
    }
    static bool partOfAControl(const rs::Widget& image) {
        for (const rs::GameObject* o = &image.gameObject(); o; o = o->parent())
            for (const auto& c : o->components())
                if (auto* w = dynamic_cast<const rs::Widget*>(c.get()); w && isControl(*w)) return true;
        return false;
    }
    void say(const Window& win, const std::string& what) { faults.insert(what + " (" + win.name + ")"); }
};

std::vector<std::filesystem::path> playthroughs() {
    std::vector<std::filesystem::path> files;
    const auto folder = std::filesystem::path(RAILSITE_SOURCE_CONTENT).parent_path() / "tests" / "playthroughs";
    for (const auto& e : std::filesystem::directory_iterator(folder))
        // One file a level: the winning plays (the failing ones play the same levels' starts).
        if (e.path().extension() == ".scn" && e.path().stem().string().ends_with("-win")) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    // The playthroughs pass through the menus only on their way: this opens every panel.
    files.push_back(folder.parent_path() / "scenarios" / "frontend" / "menu_panels.scn");
    // And none runs out of time: this shows the time-up notice over the excavator's buttons.
    files.push_back(folder.parent_path() / "scenarios" / "level" / "countdown_zero.scn");
    return files;
}

TEST(ShippedHudLayout, EveryLevelsControlsFitTheWindowWithoutOverlapsAtEveryShape) {
    const auto files = playthroughs();
    ASSERT_GT(files.size(), 20u);
    for (const auto& file : files) {
        SCOPED_TRACE(file.filename().string());
        LayoutWatch watch;
        int frame = 0;
        railsite::ScenarioHost host;
        host.playFrame = [&](rs::Engine& engine, float seconds) {
            engine.frame(seconds);
            if (++frame % 5 == 0) watch.look(engine);
        };
        std::ostringstream trace;
        std::streambuf* was = std::cout.rdbuf(trace.rdbuf());
        const int status = railsite::runScenarioIn(RAILSITE_SOURCE_CONTENT, file, std::move(host));
        std::cout.rdbuf(was);
        EXPECT_EQ(status, 0) << trace.str();
        EXPECT_GT(watch.framesLooked, 0);
        std::string all;
        for (const auto& f : watch.faults) all += "\n  " + f;
        EXPECT_TRUE(watch.faults.empty()) << watch.faults.size() << " layout faults:" << all;
    }
}

}  // namespace

// The gameplay scene's end and pause panels as shipped: each box holds its title and buttons
// with about as much room below them as above, so no panel shows an empty half.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "app/widget_input.hpp"
#include "engine/content.hpp"
#include "engine/engine.hpp"
#include "engine/game_object.hpp"
#include "engine/ui.hpp"
#include "support/test_app.hpp"

namespace {

// Loads the shipped GamePlay scene headlessly, converts each named panel and its visible widgets
// to screen rectangles, and compares the free room above and below them. Children must stay inside
// the panel's box while their combined top and bottom edges are gathered. The two margins are
// judged only after all the children have been visited.
TEST(ShippedPanelLayout, EveryPanelHugsWhatItShows) {
    rs::ClassValues::resetAll();
    rstest::TempDir dir;
    rs::ContentLoader loader(RAILSITE_SOURCE_CONTENT);
    rs::Engine engine(rs::Engine::Options{loader.buildList(), loader.builder(), dir.path() / "save", false});
    engine.loadSceneNow("GamePlay");
    const railsite::ScreenLayout screen;
    for (const char* name : {"WinPanel", "FailPanel", "PausePanel", "LevelCompletePanel", "LevelFailPanel",
                             "LevelPausePanel"}) {
        SCOPED_TRACE(name);
        const rs::GameObject* panel = engine.scene()->findPath(std::string("Canvas/") + name);
        ASSERT_NE(panel, nullptr);
        const auto* box = panel->getComponent<rs::Image>();
        ASSERT_NE(box, nullptr);
        const railsite::Rect outer = screen.rectOf(*box);
        // The edges start swapped, so the first measured child replaces both. With no measured
        // child, top stays below bottom and the assertion after the loop fails.
        float top = outer.max.y, bottom = outer.min.y;
        for (const auto& child : panel->children()) {
            if (!child->activeSelf() || child->name() == "Shade") continue;
            const auto* w = child->getComponent<rs::Widget>();
            if (!w) continue;
            SCOPED_TRACE(child->name());
            const railsite::Rect r = screen.rectOf(*w);
            EXPECT_GE(r.min.x, outer.min.x);
            EXPECT_LE(r.max.x, outer.max.x);
            EXPECT_GE(r.min.y, outer.min.y);
            EXPECT_LE(r.max.y, outer.max.y);
            top = std::min(top, r.min.y);
            bottom = std::max(bottom, r.max.y);
        }
        ASSERT_LT(top, bottom) << "shows nothing";
        const float above = top - outer.min.y, below = outer.max.y - bottom;
        // Each margin may be at most twice the other: 20 above allows 10 to 40 below. Y grows
        // downwards, so max.y is the lower edge.
        EXPECT_LE(below, 2 * above) << "room under the buttons";
        EXPECT_LE(above, 2 * below) << "room over the title";
    }
}

}  // namespace

// The shipped scenes' dimming panels and black screens: an image laid out over the whole
// reference screen is meant to cover the window, so it must do so at every window shape a
// phone or a desktop gives it, not only at the reference one.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/widget_input.hpp"
#include "engine/content.hpp"
#include "engine/engine.hpp"
#include "engine/game_object.hpp"
#include "engine/ui.hpp"
#include "support/test_app.hpp"

namespace {

void collectImages(const rs::GameObject& o, std::vector<const rs::Image*>& out) {
    for (const auto& c : o.components())
        if (const auto* image = dynamic_cast<const rs::Image*>(c.get())) out.push_back(image);
    for (const auto& child : o.children()) collectImages(*child, out);
}

// Covers the reference screen, shown or not (the panels start hidden).
bool coversReferenceScreen(const rs::Image& image) {
    const railsite::Rect r = railsite::ScreenLayout{}.rectOf(image);
    return r.min.x <= 0 && r.min.y <= 0 && r.max.x >= railsite::kReferenceWidth &&
           r.max.y >= railsite::kReferenceHeight;
}

TEST(ShippedScreenCover, EveryFullScreenPanelCoversWideAndTallWindows) {
    rs::ClassValues::resetAll();
    rstest::TempDir dir;
    rs::ContentLoader loader(RAILSITE_SOURCE_CONTENT);
    rs::Engine engine(rs::Engine::Options{loader.buildList(), loader.builder(), dir.path() / "save", false});
    const struct {
        float width, height;
    } windows[] = {{1280, 720}, {2400, 1080}, {2340, 1080}, {3200, 1080}, {1080, 2340}, {780, 360}};
    int panels = 0;
    for (const char* scene : {"Splash", "MainMenu", "GamePlay"}) {
        engine.loadSceneNow(scene);
        std::vector<const rs::Image*> images;
        for (const auto& root : engine.scene()->roots()) collectImages(*root, images);
        for (const rs::Image* image : images) {
            if (!coversReferenceScreen(*image)) continue;
            ++panels;
            for (const auto& w : windows) {
                SCOPED_TRACE(testing::Message() << scene << " " << image->gameObject().path() << " at "
                                                << w.width << "x" << w.height);
                const railsite::Rect r = railsite::ScreenLayout{w.width, w.height}.rectOf(*image);
                EXPECT_LE(r.min.x, 0);
                EXPECT_LE(r.min.y, 0);
                EXPECT_GE(r.max.x, w.width);
                EXPECT_GE(r.max.y, w.height);
            }
        }
    }
    // The menus' popups, the loading panels and the end panels' shades are among them.
    EXPECT_GT(panels, 10);
}

}  // namespace

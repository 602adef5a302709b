// The widgets' kept picture: laid over a changing view it shows what drawing the widgets
// afresh shows, and a change of the widgets shows in the very frame it happens.
#include "desktop/widget_layer.hpp"

#include <gtest/gtest.h>
#include <imgui.h>

#include <array>
#include <cstdlib>
#include <vector>

#include "desktop/gl_window.hpp"
#include "desktop/third_party/imgui_impl_opengl3.h"

using railsite::desktop::joinBoxes;
using railsite::desktop::PanelFill;
using railsite::desktop::PixelBox;
using railsite::desktop::WidgetLayer;

namespace {

using rstest::GlWindow;
constexpr int kSize = GlWindow::kSize;

bool overlap(const PixelBox& a, const PixelBox& b) {
    return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

bool inside(const PixelBox& inner, const PixelBox& outer) {
    return inner.x0 >= outer.x0 && inner.y0 >= outer.y0 && inner.x1 <= outer.x1 && inner.y1 <= outer.y1;
}

}  // namespace

TEST(WidgetLayer, BoxesAreJoinedUntilNoneOverlapAndEveryShapeIsInOne) {
    struct Case {
        const char* what;
        std::vector<PixelBox> shapes;
        std::size_t boxes;
    };
    const std::vector<Case> cases = {
        {"apart", {{0, 0, 10, 10}, {30, 0, 40, 10}, {0, 30, 10, 40}}, 3},
        {"overlapping", {{0, 0, 10, 10}, {5, 5, 15, 15}}, 1},
        {"within the gap", {{0, 0, 10, 10}, {13, 0, 20, 10}}, 1},
        {"just past the gap", {{0, 0, 10, 10}, {15, 0, 20, 10}}, 2},
        // The third joins the first two, whose box then reaches the fourth.
        {"a chain", {{0, 0, 10, 10}, {40, 0, 50, 10}, {8, 0, 30, 10}, {28, 0, 42, 10}}, 1},
        // The box around two reaches over one that lay apart from both.
        {"a box grown over another", {{0, 0, 5, 100}, {100, 0, 105, 100}, {50, 50, 55, 55}, {0, 0, 105, 5}}, 1},
        {"empty shapes", {{5, 5, 5, 20}, {0, 0, 10, 10}, {30, 30, 20, 40}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<PixelBox> shapes = c.shapes, out;
        joinBoxes(shapes, 4, out);
        EXPECT_EQ(out.size(), c.boxes);
        for (std::size_t i = 0; i < out.size(); ++i)
            for (std::size_t j = i + 1; j < out.size(); ++j) EXPECT_FALSE(overlap(out[i], out[j]));
        for (const PixelBox& s : c.shapes) {
            if (s.x1 <= s.x0 || s.y1 <= s.y0) continue;
            bool covered = false;
            for (const PixelBox& b : out) covered = covered || inside(s, b);
            EXPECT_TRUE(covered) << s.x0 << "," << s.y0 << " " << s.x1 << "," << s.y1;
        }
    }
}

namespace {

// A window with ImGui and its GL backend, drawing see-through rectangles over a cleared view.
struct ImGuiWindow {
    GlWindow window{false};
    bool started = false;

    ImGuiWindow() {
        if (!window.gl) return;
        ImGui::CreateContext();
        ImGui::GetIO().IniFilename = nullptr;
        started = ImGui_ImplOpenGL3_Init("#version 300 es") && ImGui_ImplOpenGL3_CreateDeviceObjects();
    }
    ~ImGuiWindow() {
        if (!window.gl) return;
        ImGui_ImplOpenGL3_Shutdown();
        ImGui::DestroyContext();
    }

    // The window cleared to `view` (the 3D view under the widgets), and a widget frame begun.
    static void startFrame(std::array<float, 3> view) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, kSize, kSize);
        glClearColor(view[0], view[1], view[2], 1);
        glClear(GL_COLOR_BUFFER_BIT);
        ImGuiIO& io = ImGui::GetIO();
        io.DisplaySize = ImVec2(kSize, kSize);
        io.DeltaTime = 1.0f / 60;
        ImGui_ImplOpenGL3_NewFrame();
        ImGui::NewFrame();
    }

    // One frame: the view cleared to `view`, then the widgets (a see-through red rectangle
    // from `x` to x + 20 across the middle rows, and a panel fill) through `layer`.
    void frame(WidgetLayer& layer, std::array<float, 3> view, float x, const std::vector<PanelFill>& fills = {}) {
        startFrame(view);
        ImGui::GetBackgroundDrawList()->AddRectFilled(ImVec2(x, 20), ImVec2(x + 20, 44), IM_COL32(255, 0, 0, 128));
        ImGui::Render();
        layer.draw(*ImGui::GetDrawData(), fills, kSize, kSize);
    }

    // One frame: the view cleared to blue, then a see-through rectangle from `x` to x + `wide`
    // across the rows from 20 to 44 (from the top) in quarters, red at its top left and bottom
    // right, green at the others.
    void quarters(WidgetLayer& layer, float x, float wide) {
        startFrame({0, 0, 1});
        ImDrawList& dl = *ImGui::GetBackgroundDrawList();
        const float mid = x + wide / 2;
        const ImU32 red = IM_COL32(255, 0, 0, 128), green = IM_COL32(0, 255, 0, 128);
        dl.AddRectFilled(ImVec2(x, 20), ImVec2(mid, 32), red);
        dl.AddRectFilled(ImVec2(mid, 20), ImVec2(x + wide, 32), green);
        dl.AddRectFilled(ImVec2(x, 32), ImVec2(mid, 44), green);
        dl.AddRectFilled(ImVec2(mid, 32), ImVec2(x + wide, 44), red);
        ImGui::Render();
        layer.draw(*ImGui::GetDrawData(), {}, kSize, kSize);
    }
};

void expectNear(const std::array<unsigned char, 4>& got, const std::array<int, 3>& want, const char* where) {
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(got[c], want[c], 2) << where << ", channel " << c;
}

}  // namespace

TEST(WidgetLayer, AKeptPictureOverAChangingViewShowsWhatDrawingAfreshShows) {
    ImGuiWindow w;
    ASSERT_TRUE(w.started) << SDL_GetError();
    WidgetLayer layer(&ImGui_ImplOpenGL3_RenderDrawData);
    // Half-see-through red over the view, and the view alone beside it.
    const auto expectFrame = [&](std::array<float, 3> view, float x, const char* which) {
        SCOPED_TRACE(which);
        const std::array<int, 3> bare{static_cast<int>(view[0] * 255 + 0.5f), static_cast<int>(view[1] * 255 + 0.5f),
                                      static_cast<int>(view[2] * 255 + 0.5f)};
        const auto over = [&](int c) { return static_cast<int>((c == 0 ? 255 : 0) * 128 / 255.0f + bare[c] * 127 / 255.0f + 0.5f); };
        expectNear(w.window.at(static_cast<int>(x) + 10, kSize / 2), {over(0), over(1), over(2)}, "under the widget");
        expectNear(w.window.at(static_cast<int>(x) + 30, kSize / 2), bare, "beside it");
    };

    w.frame(layer, {0, 0, 1}, 10);
    EXPECT_EQ(layer.lastWay(), WidgetLayer::Way::Drawn);
    expectFrame({0, 0, 1}, 10, "the first frame");
    w.frame(layer, {0, 1, 0}, 10);
    EXPECT_EQ(layer.lastWay(), WidgetLayer::Way::KeptAndLaid);
    expectFrame({0, 1, 0}, 10, "the second, the picture kept");
    w.frame(layer, {0.2f, 0.2f, 0.2f}, 10);
    EXPECT_EQ(layer.lastWay(), WidgetLayer::Way::Laid);
    expectFrame({0.2f, 0.2f, 0.2f}, 10, "the third, the kept picture laid");
    EXPECT_EQ(layer.boxes().size(), 1u);

    // Moved: drawn where it is now, nothing left where it was.
    w.frame(layer, {0, 0, 1}, 30);
    EXPECT_EQ(layer.lastWay(), WidgetLayer::Way::Drawn);
    expectFrame({0, 0, 1}, 30, "moved");
    expectNear(w.window.at(20, kSize / 2), {0, 0, 255}, "where it was");
    w.frame(layer, {0, 0, 1}, 30);
    w.frame(layer, {0, 0, 1}, 30);
    EXPECT_EQ(layer.lastWay(), WidgetLayer::Way::Laid);
    expectFrame({0, 0, 1}, 30, "moved and kept");
    expectNear(w.window.at(20, kSize / 2), {0, 0, 255}, "where it was, the moved picture kept");

    // Another panel fill with the same draw lists is another picture.
    w.frame(layer, {0, 0, 1}, 30, {PanelFill{railsite::Rect{{0, 0}, {4, 4}}, 0xff00ff00u}});
    EXPECT_EQ(layer.lastWay(), WidgetLayer::Way::Drawn);

    // Dropped (another scene): drawn again before it is kept, and kept afresh in the texture
    // it had, showing the widgets as they are now, not as they were.
    layer.drop();
    w.frame(layer, {0, 0, 1}, 30);
    EXPECT_EQ(layer.lastWay(), WidgetLayer::Way::Drawn);
    w.frame(layer, {0, 0, 1}, 10);
    w.frame(layer, {0, 0, 1}, 10);
    EXPECT_EQ(layer.lastWay(), WidgetLayer::Way::KeptAndLaid);
    w.frame(layer, {0, 1, 0}, 10);
    EXPECT_EQ(layer.lastWay(), WidgetLayer::Way::Laid);
    expectFrame({0, 1, 0}, 10, "kept again after a drop");

    // Forgotten (the window lost its pictures): drawn again before it is kept.
    layer.forget();
    w.frame(layer, {0, 0, 1}, 30);
    EXPECT_EQ(layer.lastWay(), WidgetLayer::Way::Drawn);
}

// The kept picture holds only the box around the widgets: wherever they stand and however
// large they grow or shrink from one kept picture to the next, the laid picture shows each
// part of them where drawing them afresh would, and nothing beside them.
TEST(WidgetLayer, AKeptPictureOfTheBoxAroundTheWidgetsShowsThemWhereTheyAre) {
    ImGuiWindow w;
    ASSERT_TRUE(w.started) << SDL_GetError();
    WidgetLayer layer(&ImGui_ImplOpenGL3_RenderDrawData);
    struct Case {
        const char* what;
        float x, wide;
        bool dropped = false;  // the layer dropped its picture first (another scene)
    };
    const Case cases[] = {
        {"narrow, off the corner", 6, 8},
        {"grown past the picture before", 2, 56},
        {"shrunk well under it", 30, 6},
        {"cut by the window's right edge", 44, 40},
        {"from the window's left edge", 0, 12},
        {"grown again", 2, 56},
        {"shrunk well under it after a drop, in the larger texture kept", 20, 6, true},
    };
    const auto over = [](int r, int g) {
        return std::array<int, 3>{static_cast<int>(r * 128 / 255.0f + 0.5f), static_cast<int>(g * 128 / 255.0f + 0.5f),
                                  static_cast<int>(255 * 127 / 255.0f + 0.5f)};
    };
    const std::array<int, 3> red = over(255, 0), green = over(0, 255), bare{0, 0, 255};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.dropped) layer.drop();
        w.quarters(layer, c.x, c.wide);
        w.quarters(layer, c.x, c.wide);
        EXPECT_EQ(layer.lastWay(), WidgetLayer::Way::KeptAndLaid);
        w.quarters(layer, c.x, c.wide);
        EXPECT_EQ(layer.lastWay(), WidgetLayer::Way::Laid);
        // Window rows from the bottom: the rectangle's from 20 to 43, its top half above 32.
        const int left = static_cast<int>(c.x), right = static_cast<int>(c.x + c.wide) - 1;
        const int shownRight = std::min(right, kSize - 1);
        const bool rightHalfShown = c.x + c.wide / 2 < kSize;
        expectNear(w.window.at(left, 43), red, "its top left corner");
        expectNear(w.window.at(left, 20), green, "its bottom left corner");
        expectNear(w.window.at(shownRight, 43), rightHalfShown ? green : red, "its top right corner");
        expectNear(w.window.at(shownRight, 20), rightHalfShown ? red : green, "its bottom right corner");
        if (left > 0) expectNear(w.window.at(left - 1, 32), bare, "left of it");
        if (right < kSize - 1) expectNear(w.window.at(right + 1, 32), bare, "right of it");
        expectNear(w.window.at(left, 44), bare, "above it");
        expectNear(w.window.at(left, 19), bare, "below it");
    }
}

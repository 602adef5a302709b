// The mesh renderer on a window of its own: a window made for the high look has no depth
// buffer, and the low look drawn on such a window must still hide what stands behind.
#include "desktop/renderer.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <glm/gtc/matrix_transform.hpp>

#include "desktop/gl_window.hpp"

using railsite::desktop::FrameView;
using railsite::desktop::GraphicsQuality;
using railsite::desktop::MeshInstance;
using railsite::desktop::MeshKind;
using railsite::desktop::Renderer;

namespace {

using rstest::GlWindow;
constexpr int kSize = GlWindow::kSize;

MeshInstance box(float z, glm::vec4 color) {
    return MeshInstance{glm::translate(glm::mat4(1), glm::vec3(0, 0, z)), color};
}

}  // namespace

// Also under a panel dimming the view to 0.35 (FrameView::tint), which the high look draws
// without its edge pass: straight into a window with a depth buffer, through the picture into
// one without; and with the high look's picture smaller than the window, scaled up into it.
TEST(Renderer, TheNearerBoxHidesTheFartherOneWithOrWithoutAWindowDepthBuffer) {
    for (const GraphicsQuality look : {GraphicsQuality::Low, GraphicsQuality::High})
        for (const bool depth : {true, false})
            for (const float light : {1.0f, 0.35f})
                for (const float scale : {1.0f, 0.6f}) {
                if (look == GraphicsQuality::Low && scale < 1) continue;  // the low look has no picture to scale
                SCOPED_TRACE(std::string(railsite::desktop::graphicsQualityName(look)) +
                             (depth ? ", window with depth" : ", window without depth") + ", view's light " +
                             std::to_string(light) + ", picture at " + std::to_string(scale));
                GlWindow w(depth);
                ASSERT_NE(w.gl, nullptr) << SDL_GetError();
                Renderer renderer(look);
                renderer.setPictureScale(scale);
                FrameView frame;
                frame.view.view = FrameView::viewLookingAt(glm::vec3(0, 0, -6), glm::vec3(0));
                frame.view.projection = glm::perspective(glm::radians(40.0f), 1.0f, 0.1f, 100.0f);
                frame.sun.ambient = 1;
                frame.tint = glm::vec4(0, 0, 0, light);
                // The nearer red box first: drawn without a depth test, the green one would cover it.
                auto& boxes = frame.opaque[static_cast<int>(MeshKind::Box)];
                boxes.push_back(box(-2, glm::vec4(1, 0, 0, 1)));
                boxes.push_back(box(2, glm::vec4(0, 1, 0, 1)));
                renderer.draw(frame, kSize, kSize);
                const auto c = w.centre();
                EXPECT_GT(c[0], 128 * light);
                EXPECT_LT(c[1], 64 * light);
                }
}

// A picture smaller than the window still fills all of it, to its corners, whatever the
// scale (and one out of range is kept to the range, not a picture of no pixels).
TEST(Renderer, ASmallerPictureFillsTheWholeWindow) {
    for (const float scale : {0.85f, 0.6f, 0.25f, 0.0f, -3.0f}) {
        SCOPED_TRACE("picture at " + std::to_string(scale));
        GlWindow w(false);
        ASSERT_NE(w.gl, nullptr) << SDL_GetError();
        Renderer renderer(GraphicsQuality::High);
        renderer.setPictureScale(scale);
        EXPECT_GE(renderer.pictureScale(), Renderer::kSmallestPictureScale);
        FrameView frame;
        frame.view.view = FrameView::viewLookingAt(glm::vec3(0, 0, -6), glm::vec3(0));
        frame.view.projection = glm::perspective(glm::radians(40.0f), 1.0f, 0.1f, 100.0f);
        frame.sun.ambient = 1;
        // A wall across the whole view.
        frame.opaque[static_cast<int>(MeshKind::Box)].push_back(
            MeshInstance{glm::scale(glm::mat4(1), glm::vec3(40, 40, 1)), glm::vec4(1, 0, 0, 1)});
        renderer.draw(frame, kSize, kSize);
        for (const auto& [x, y] : {std::pair{0, 0}, {kSize - 1, 0}, {0, kSize - 1}, {kSize - 1, kSize - 1}, {32, 32}}) {
            const auto c = w.at(x, y);
            EXPECT_GT(c[0], 128) << x << ", " << y;
            EXPECT_LT(c[1], 64) << x << ", " << y;
        }
    }
}

// The high look draws the sky over the rows above everything of the scene straight into the
// window: a box standing high in the view, its top near the window's, keeps its top rows.
TEST(Renderer, TheSkyAboveTheSceneLeavesAHighBoxWhole) {
    for (const float scale : {1.0f, 0.6f}) {
    SCOPED_TRACE("picture at " + std::to_string(scale));
    GlWindow w(false);
    ASSERT_NE(w.gl, nullptr) << SDL_GetError();
    Renderer renderer(GraphicsQuality::High);
    renderer.setPictureScale(scale);
    FrameView frame;
    frame.view.view = FrameView::viewLookingAt(glm::vec3(0, 0, 0), glm::vec3(0, 0, 1));
    frame.view.projection = glm::perspective(glm::radians(40.0f), 1.0f, 0.1f, 100.0f);
    frame.view.background = rs::Color{0.2f, 0.4f, 1.0f, 1};
    frame.sun.ambient = 1;
    // Its near face's top at 1.5 m over the eye, 5.5 m ahead: about row 56 of 64.
    frame.opaque[static_cast<int>(MeshKind::Box)].push_back(
        MeshInstance{glm::translate(glm::mat4(1), glm::vec3(0, 1, 6)), glm::vec4(1, 0, 0, 1)});
    renderer.draw(frame, kSize, kSize);
    const auto box = w.at(kSize / 2, 54), sky = w.at(kSize / 2, 61);
    EXPECT_GT(box[0], 128);
    EXPECT_LT(box[2], 64) << "the box, not the sky";
    EXPECT_GT(sky[2], 128);
    EXPECT_LT(sky[0], 128) << "the sky above it";
    }
}

// Under a solid widget the view is not shaded (the widget covers it), in either look and in
// each of the high look's ways into the window; around it the view is drawn as ever, and once
// the widget goes the view is whole again. The high look's edge pass leaves the window's pixels
// under a widget as they were, for the widget to cover, and a new window holds anything at all
// there (once, what the heap last held): so the window is first filled with the widget's blue.
TEST(Renderer, TheViewIsLeftUnshadedUnderSolidWidgets) {
    const struct {
        const char* what;
        GraphicsQuality look;
        bool depth;
        float light, scale;
    } cases[] = {
        {"low", GraphicsQuality::Low, true, 1, 1},
        {"high, the edge pass around the widget", GraphicsQuality::High, false, 1, 1},
        {"high, the picture scaled up into the window", GraphicsQuality::High, false, 1, 0.6f},
        {"high, dimmed, drawn straight into the window", GraphicsQuality::High, true, 0.35f, 1},
        {"high, dimmed, the picture copied into the window", GraphicsQuality::High, false, 0.35f, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GlWindow w(c.depth);
        ASSERT_NE(w.gl, nullptr) << SDL_GetError();
        glClearColor(0, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        Renderer renderer(c.look);
        renderer.setPictureScale(c.scale);
        FrameView frame;
        frame.view.view = FrameView::viewLookingAt(glm::vec3(0, 0, -2), glm::vec3(0));
        frame.view.projection = glm::perspective(glm::radians(60.0f), 1.0f, 0.1f, 100.0f);
        frame.view.background = rs::Color{0, 0, 1, 1};
        frame.sun.ambient = 1;
        frame.tint = glm::vec4(0, 0, 0, c.light);
        // A red box filling the window, a solid widget over its middle.
        frame.opaque[static_cast<int>(MeshKind::Box)].push_back(
            MeshInstance{glm::scale(glm::mat4(1), glm::vec3(8, 8, 1)), glm::vec4(1, 0, 0, 1)});
        frame.solidWidgets.push_back(railsite::Rect{{0.25f, 0.25f}, {0.75f, 0.5f}});
        renderer.draw(frame, kSize, kSize);
        // Window rows from the bottom: the widget covers rows 32 to 48 of 64. The box's red is
        // its own, dimmed or not; what is there without it (the widget's blue, the sky's colour
        // below the horizon) has less than half of it.
        const int below = w.at(kSize / 2, 20)[0], beside = w.at(8, 40)[0];
        EXPECT_GT(below, 128 * c.light) << "below it";
        EXPECT_GT(beside, 128 * c.light) << "beside it";
        EXPECT_LT(w.at(kSize / 2, 40)[0], below / 2) << "under the widget";
        frame.solidWidgets.clear();
        renderer.draw(frame, kSize, kSize);
        EXPECT_GT(w.at(kSize / 2, 40)[0], below / 2) << "the widget gone";
    }
}

// The edge pass runs over boxes around the solid widgets: every pixel of the rows but those
// under a widget lies in exactly one box.
TEST(Renderer, BoxesAroundHolesCoverTheRestOnce) {
    constexpr int kWidth = 40, kRows = 30;
    const struct {
        const char* what;
        std::vector<glm::ivec4> holes;
        std::size_t mostBoxes;
    } cases[] = {
        {"no holes", {}, 1},
        {"one in the middle", {{10, 10, 20, 20}}, 4},
        {"two side by side", {{2, 5, 8, 25}, {30, 5, 38, 25}}, 5},
        {"overlapping", {{5, 5, 20, 15}, {15, 10, 30, 25}}, 9},
        {"touching the window's edges", {{0, 0, 40, 5}, {0, 20, 10, 30}}, 2},
        {"reaching out of it", {{-5, -5, 10, 10}, {35, 25, 50, 40}}, 4},
        {"above the rows", {{5, 35, 10, 40}}, 1},
        {"a hole over everything", {{0, 0, 40, 30}}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<glm::ivec4> boxes;
        railsite::desktop::boxesAround(kWidth, kRows, c.holes, boxes);
        EXPECT_LE(boxes.size(), c.mostBoxes);
        for (int y = 0; y < kRows; ++y)
            for (int x = 0; x < kWidth; ++x) {
                int inBoxes = 0;
                for (const auto& b : boxes) inBoxes += x >= b.x && x < b.z && y >= b.y && y < b.w ? 1 : 0;
                bool inHole = false;
                for (const auto& h : c.holes) inHole = inHole || (x >= h.x && x < h.z && y >= h.y && y < h.w);
                ASSERT_EQ(inBoxes, inHole ? 0 : 1) << "pixel " << x << ", " << y;
            }
    }
}

// A frame that shows just what the one before showed keeps the picture and only smooths it
// into the window again, the same colours; told to forget it, the renderer draws it all.
TEST(Renderer, AFrameShowingTheSameKeepsThePictureUnlessToldToForgetIt) {
    GlWindow w(false);
    ASSERT_NE(w.gl, nullptr) << SDL_GetError();
    Renderer renderer(GraphicsQuality::High);
    FrameView frame;
    frame.view.view = FrameView::viewLookingAt(glm::vec3(0, 0, -6), glm::vec3(0));
    frame.view.projection = glm::perspective(glm::radians(40.0f), 1.0f, 0.1f, 100.0f);
    frame.sun.ambient = 1;
    frame.opaque[static_cast<int>(MeshKind::Box)].push_back(box(0, glm::vec4(1, 0, 0, 1)));
    renderer.draw(frame, kSize, kSize);
    const auto first = w.centre();
    renderer.draw(frame, kSize, kSize);
    const int kept = renderer.drawCalls();
    EXPECT_EQ(w.centre(), first);
    renderer.forgetPicture();
    renderer.draw(frame, kSize, kSize);
    EXPECT_GT(renderer.drawCalls(), kept) << "drawn again (the shadow map kept)";
    EXPECT_EQ(w.centre(), first);
    frame.opaque[static_cast<int>(MeshKind::Box)][0].color = glm::vec4(0, 1, 0, 1);
    renderer.draw(frame, kSize, kSize);
    EXPECT_GT(renderer.drawCalls(), kept) << "a new colour is drawn";
    EXPECT_GT(w.centre()[1], 128);
    renderer.draw(frame, kSize, kSize);
    const auto green = w.centre();
    renderer.setPictureScale(0.6f);
    renderer.draw(frame, kSize, kSize);
    EXPECT_GT(renderer.drawCalls(), kept) << "a picture of another size is drawn afresh";
    EXPECT_EQ(w.centre(), green);
}

// A kept picture needs only its colours, and hands its depth back for still frames; the next
// picture drawn makes it again, at the picture's size, and still hides what stands behind (a
// far box drawn after a near one), as a renderer that never handed it back draws it.
TEST(Renderer, APictureThatHandedBackItsDepthStillHidesWhatStandsBehindWhenDrawnAgain) {
    GlWindow w(false);
    ASSERT_NE(w.gl, nullptr) << SDL_GetError();
    for (const float scale : {1.0f, 0.6f}) {
        SCOPED_TRACE("picture at " + std::to_string(scale));
        FrameView frame;
        frame.view.view = FrameView::viewLookingAt(glm::vec3(0, 0, -6), glm::vec3(0));
        frame.view.projection = glm::perspective(glm::radians(40.0f), 1.0f, 0.1f, 100.0f);
        frame.sun.ambient = 1;
        auto& boxes = frame.opaque[static_cast<int>(MeshKind::Box)];
        boxes.push_back(box(0, glm::vec4(1, 0, 0, 1)));
        Renderer renderer(GraphicsQuality::High);
        renderer.setPictureScale(scale);
        renderer.draw(frame, kSize, kSize);
        renderer.draw(frame, kSize, kSize);
        const auto still = w.centre();
        renderer.handBackPictureDepth();
        renderer.handBackPictureDepth();  // nothing more to hand back
        renderer.draw(frame, kSize, kSize);
        EXPECT_EQ(w.centre(), still) << "the kept picture shown as it was";

        boxes.push_back(box(3, glm::vec4(0, 1, 0, 1)));
        renderer.draw(frame, kSize, kSize);
        const auto drawnAgain = w.centre();
        Renderer fresh(GraphicsQuality::High);
        fresh.setPictureScale(scale);
        fresh.draw(frame, kSize, kSize);
        EXPECT_EQ(drawnAgain, w.centre());
        EXPECT_GT(drawnAgain[0], 128) << "the near red box in front";
        EXPECT_LT(drawnAgain[1], 64) << "not the far green one drawn after it";
    }
}

// Only the look a renderer starts in is made at first; switched to the other one (as the first
// start's measure of the look may do), it draws that look as a renderer made in it does.
TEST(Renderer, SwitchedToTheOtherLookItDrawsItAsOneMadeInIt) {
    const std::array<std::array<GraphicsQuality, 2>, 2> switches = {{{GraphicsQuality::High, GraphicsQuality::Low},
                                                                     {GraphicsQuality::Low, GraphicsQuality::High}}};
    for (const auto& [made, chosen] : switches)
        for (const bool depth : {true, false}) {
            SCOPED_TRACE(std::string(railsite::desktop::graphicsQualityName(made)) + " then " +
                         railsite::desktop::graphicsQualityName(chosen) + (depth ? ", window with depth" : ""));
            GlWindow w(depth);
            ASSERT_NE(w.gl, nullptr) << SDL_GetError();
            FrameView frame;
            frame.view.view = FrameView::viewLookingAt(glm::vec3(0, 0, -6), glm::vec3(0));
            frame.view.projection = glm::perspective(glm::radians(40.0f), 1.0f, 0.1f, 100.0f);
            frame.sun.ambient = 1;
            frame.opaque[static_cast<int>(MeshKind::Box)].push_back(box(0, glm::vec4(1, 0, 0, 1)));
            std::array<unsigned char, 4> expected{};
            {
                Renderer direct(chosen);
                direct.draw(frame, kSize, kSize);
                expected = w.centre();
            }
            Renderer renderer(made);
            renderer.draw(frame, kSize, kSize);
            renderer.setQuality(chosen);
            glClearColor(0, 0, 1, 1);
            glClear(GL_COLOR_BUFFER_BIT);
            renderer.draw(frame, kSize, kSize);
            EXPECT_EQ(renderer.quality(), chosen);
            EXPECT_GT(w.centre()[0], 128) << "the red box";
            EXPECT_EQ(w.centre(), expected);
        }
}

// The window in this process: the mouse and fingers press the widgets, touches are not
// counted twice, and the window's size and fullscreen flag are remembered.
#include "desktop/desktop_app.hpp"

#include <SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "desktop/gl_program.hpp"
#include "desktop/graphics_driver.hpp"
#include "engine/game_object.hpp"
#include "support/test_app.hpp"

using railsite::desktop::DesktopApp;
using railsite::desktop::PictureScaleController;

namespace {

struct Window {
    rstest::TempDir dir;
    std::unique_ptr<DesktopApp> app;

    Window() {
        railsite::PlayOptions options;
        options.contentDir = RAILSITE_DESKTOP_TEST_DATA "/content";
        options.saveDir = dir.path();
        options.width = 1280;
        options.height = 720;
        app = std::make_unique<DesktopApp>(options, DesktopApp::Mode::Play);
        app->start();
        app->frame(1.0f / 60);  // draws the widgets once, as the player would see them first
    }
    bool shown(const char* path) { return app->engine().scene()->findPath(path)->activeSelf(); }

    static void mouse(Uint32 type, int x, int y, Uint32 which = 0) {
        SDL_Event e{};
        e.type = type;
        e.button.which = which;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        SDL_PushEvent(&e);
    }
    static void finger(Uint32 type, float x, float y, SDL_FingerID id) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x / 1280;
        e.tfinger.y = y / 720;
        SDL_PushEvent(&e);
    }
};

}  // namespace

TEST(DesktopApp, AMouseClickPressesAButton) {
    Window w;
    ASSERT_FALSE(w.shown("Canvas/Loading"));
    Window::mouse(SDL_MOUSEBUTTONDOWN, 640, 302);
    Window::mouse(SDL_MOUSEBUTTONUP, 640, 302);
    w.app->handleEvents();
    EXPECT_TRUE(w.shown("Canvas/Loading"));
}

TEST(DesktopApp, AFingerHoldsAHoldButtonAndItsMouseCopyIsLeftOut) {
    Window w;
    Window::finger(SDL_FINGERDOWN, 1150, 610, 3);
    w.app->handleEvents();
    EXPECT_TRUE(w.shown("Canvas/HoldLamp"));
    Window::finger(SDL_FINGERUP, 1150, 610, 3);
    w.app->handleEvents();
    EXPECT_FALSE(w.shown("Canvas/HoldLamp"));

    // SDL also reports a touch as a mouse click; counting it again would press twice.
    Window::mouse(SDL_MOUSEBUTTONDOWN, 640, 302, SDL_TOUCH_MOUSEID);
    Window::mouse(SDL_MOUSEBUTTONUP, 640, 302, SDL_TOUCH_MOUSEID);
    w.app->handleEvents();
    EXPECT_FALSE(w.shown("Canvas/Loading"));
}

TEST(DesktopApp, RemembersTheWindowedSizeAndFullscreen) {
    Window w;
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = SDL_SCANCODE_F11;
    SDL_PushEvent(&e);
    w.app->handleEvents();
    w.app->frame(1.0f / 60);
    w.app.reset();  // the window closes

    std::ifstream in(w.dir.path() / "window.json");
    const auto j = nlohmann::json::parse(in);
    EXPECT_EQ(j["width"], 1280) << "the size before going fullscreen";
    EXPECT_EQ(j["height"], 720);
    EXPECT_EQ(j["fullscreen"], true);
}

// The first start chooses the look; on this machine's software renderer that is the low one,
// at once, and the choice is remembered for the next start.
TEST(DesktopApp, TheFirstStartOnASoftwareRendererKeepsTheLowLook) {
    Window w;
    if (w.app->rendererName().find("llvmpipe") == std::string::npos) GTEST_SKIP() << w.app->rendererName();
    EXPECT_EQ(w.app->graphicsQuality(), railsite::desktop::GraphicsQuality::Low);
    w.app.reset();  // the window closes

    std::ifstream in(w.dir.path() / "window.json");
    const auto j = nlohmann::json::parse(in);
    EXPECT_EQ(j.value("graphics", ""), "low");
}

// A window that cannot open ends the start with one message saying so, after what was made
// meanwhile (the fonts, the sound's clips, the engine, on threads of their own) is put away:
// the next start opens as if none had been tried.
TEST(DesktopApp, AWindowThatCannotOpenSaysSoAndTheNextStartOpens) {
    rstest::TempDir dir;
    railsite::PlayOptions options;
    options.contentDir = RAILSITE_DESKTOP_TEST_DATA "/content";
    options.saveDir = dir.path();
    const std::string driver = SDL_getenv("SDL_VIDEODRIVER") ? SDL_getenv("SDL_VIDEODRIVER") : "";
    SDL_setenv("SDL_VIDEODRIVER", "no-such-video-driver", 1);
    try {
        DesktopApp app(options, DesktopApp::Mode::Screenshot);
        ADD_FAILURE() << "the window opened";
    } catch (const railsite::desktop::StartupError& e) {
        EXPECT_NE(std::string(e.what()).find("cannot open a window"), std::string::npos) << e.what();
        EXPECT_EQ(e.status, 1);
    }
    EXPECT_EQ(ImGui::GetCurrentContext(), nullptr);
    SDL_setenv("SDL_VIDEODRIVER", driver.c_str(), 1);
    DesktopApp app(options, DesktopApp::Mode::Screenshot);
    app.start();
    app.frame(1.0f / 60);
    EXPECT_GT(ImGui::GetDrawData()->TotalVtxCount, 0) << "the widgets drawn, their words among them";
}

// Once the glyphs are in the GL texture the window keeps no second copy of them, nor the font
// files, and the widgets still draw their words from that texture frame after frame.
TEST(DesktopApp, TheFontAtlasKeepsNoPixelsOrFontFilesOnceUploaded) {
    Window w;
    const ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
    EXPECT_EQ(atlas.TexPixelsRGBA32, nullptr);
    EXPECT_EQ(atlas.TexPixelsAlpha8, nullptr);
    EXPECT_TRUE(atlas.ConfigData.empty());
    EXPECT_NE(atlas.TexID, nullptr);
    for (int i = 0; i < 3; ++i) w.app->frame(1.0f / 60);
    EXPECT_GT(ImGui::GetDrawData()->TotalVtxCount, 0);
}

// The window keeps the driver's binaries of its programs in the save folder: a second start
// compiles no GLSL at all (compiling any holds megabytes on a software renderer), the
// widgets' text program included, and still draws the widgets.
TEST(DesktopApp, TheSecondStartLoadsEveryProgramFromTheSaveFolder) {
    rstest::TempDir dir;
    railsite::PlayOptions options;
    options.contentDir = RAILSITE_DESKTOP_TEST_DATA "/content";
    options.saveDir = dir.path();
    options.graphics = "high";
    for (int start = 0; start < 2; ++start) {
        DesktopApp app(options, DesktopApp::Mode::Screenshot);
        app.start();
        app.frame(1.0f / 60);
        const auto counts = railsite::desktop::programCounts();
        if (start == 0 && counts.loaded == 0 && !std::filesystem::exists(dir.path() / "programs"))
            GTEST_SKIP() << "this driver writes no program binaries";
        if (start == 1) {
            EXPECT_EQ(counts.linked, 0);
            EXPECT_GT(counts.loaded, 0);
            EXPECT_GT(ImGui::GetDrawData()->TotalVtxCount, 0);
        }
    }
}

// The high look's picture is drawn at a pinned share of the window when one is asked for (on
// the command line over window.json, which keeps it); otherwise the player's window and the
// benchmark let it follow the frame time, and pictures are drawn at the full size.
TEST(DesktopApp, ThePictureScaleIsPinnedWhenAskedAndFullInPicturesUnlessAsked) {
    using Mode = DesktopApp::Mode;
    const struct {
        Mode mode;
        const char* option;  // --scale
        const char* file;    // window.json
        bool follows;
        float scale;
        const char* kept;  // what window.json says after the window closed ("" for nothing)
    } cases[] = {
        {Mode::Screenshot, "", "", false, 1.0f, ""},
        {Mode::Screenshot, "0.7", "", false, 0.7f, ""},
        {Mode::Bench, "", "", true, 1.0f, ""},
        {Mode::Play, "", R"({"scale": 0.85})", false, 0.85f, "0.85"},
        {Mode::Play, "auto", R"({"scale": 0.85})", true, 1.0f, "auto"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.option) + " over " + c.file);
        rstest::TempDir dir;
        if (*c.file) dir.write("window.json", c.file);
        railsite::PlayOptions options;
        options.contentDir = RAILSITE_DESKTOP_TEST_DATA "/content";
        options.saveDir = dir.path();
        options.graphics = "high";
        options.pictureScale = c.option;
        {
            DesktopApp app(options, c.mode);
            app.start();
            app.frame(1.0f / 60);
            app.present();
            EXPECT_EQ(app.pictureScaleFollows(), c.follows);
            // Followed on a software renderer, it starts at the smallest step.
            const bool startsSmall = c.follows && railsite::desktop::isSoftwareRenderer(app.rendererName());
            EXPECT_FLOAT_EQ(app.pictureScale(), startsSmall ? PictureScaleController::kSteps.back() : c.scale);
        }
        if (c.mode != Mode::Play) continue;
        std::ifstream in(dir.path() / "window.json");
        const auto j = nlohmann::json::parse(in);
        EXPECT_EQ(j.contains("scale") ? (j["scale"].is_string() ? j["scale"].get<std::string>() : j["scale"].dump()) : "",
                  c.kept);
    }
}

// A still frame (the 3D picture and the widgets as the frame before drew them) shows the
// window copied as it was, the very same pixels; a change shows in the frame it happens.
TEST(DesktopApp, AStillFrameShowsTheWindowAsItWasAndAChangeShowsAtOnce) {
    rstest::TempDir dir;
    railsite::PlayOptions options;
    options.contentDir = RAILSITE_DESKTOP_TEST_DATA "/content";
    options.saveDir = dir.path();
    options.width = 320;
    options.height = 180;
    options.graphics = "high";
    options.pictureScale = "1";
    options.startScene = "Look";
    DesktopApp app(options, DesktopApp::Mode::Bench);
    app.start();
    const auto pixels = [] {
        std::vector<unsigned char> rgba(320 * 180 * 4);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glReadPixels(0, 0, 320, 180, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        return rgba;
    };
    for (int i = 0; i < 3; ++i) {
        app.frame(1.0f / 60);
        EXPECT_FALSE(app.shownAsBefore()) << "frame " << i << ": drawn (the third keeps a copy)";
    }
    const auto drawn = pixels();
    // Whatever the window held before (a swapped buffer's) is covered by the copy.
    glClearColor(1, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    app.frame(1.0f / 60);
    EXPECT_TRUE(app.shownAsBefore());
    EXPECT_EQ(pixels(), drawn);

    app.engine().scene()->findPath("Tower")->setActive(false);
    app.frame(1.0f / 60);
    EXPECT_FALSE(app.shownAsBefore());
    EXPECT_NE(pixels(), drawn) << "the tower gone at once";

    // Another scene: its first frames are drawn, never the last scene's copy, and its own
    // still frames show its own picture.
    for (int i = 0; i < 3; ++i) app.frame(1.0f / 60);
    ASSERT_TRUE(app.shownAsBefore());
    app.engine().loadSceneNow("Yard");
    for (int i = 0; i < 3; ++i) {
        app.frame(1.0f / 60);
        EXPECT_FALSE(app.shownAsBefore()) << "the new scene's frame " << i;
    }
    const auto yard = pixels();
    EXPECT_NE(yard, drawn);
    glClearColor(1, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    app.frame(1.0f / 60);
    EXPECT_TRUE(app.shownAsBefore());
    EXPECT_EQ(pixels(), yard);
}

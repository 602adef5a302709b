// `railsite --record`: a play in the window, driven here by mouse events on the on-screen
// controls of main level 7, is written as a scenario; replayed headless by the scenario runner
// it reaches the same end (the file's own closing expectations hold).
#include <SDL.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/capture.hpp"
#include "app/scenario.hpp"
#include "desktop/desktop_app.hpp"
#include "engine/game_object.hpp"
#include "support/test_app.hpp"

using railsite::desktop::DesktopApp;

namespace {

// Fixed rather than measured, so a count of frames is a span of game time: 80 frames of gas are
// about 1.33 seconds.
constexpr float kFrame = 1.0f / 60;

// Puts the event in SDL's queue, where it waits until the app next handles events. A call with no
// play() after it has no effect on the game.
void mouse(Uint32 type, glm::vec2 at) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = static_cast<int>(at.x);
    e.button.y = static_cast<int>(at.y);
    SDL_PushEvent(&e);
}

std::string readAll(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

TEST(RecordReplay, APlayRecordedInTheWindowReplaysHeadlessToTheSameEnd) {
    // Holds the save and the recording. It has to outlive the app's block below, as the file is
    // read and replayed after that.
    rstest::TempDir dir;
    const auto file = dir.path() / "play.scn";
    rs::Vec3 truckAtEnd{0};
    {
        // The block ends the app before the file is read, so anything written as the app closes is
        // already there.
        railsite::PlayOptions options;
        options.contentDir = RAILSITE_SOURCE_CONTENT;
        options.saveDir = dir.path() / "save";
        options.width = 1280;
        options.height = 720;
        options.startScene = "GamePlay";
        options.level = 7;
        options.record = file;
        DesktopApp app(options, DesktopApp::Mode::Play);
        app.start();
        // Must be the size given in the options, or the points worked out from it would miss the
        // buttons.
        const railsite::ScreenLayout screen{1280, 720};
        const auto centre = [&](const char* path) {
            return screen.rectOf(*app.engine().scene()->findPath(path)->getComponent<rs::Widget>()).centre();
        };
        const auto play = [&](int frames) {
            for (int i = 0; i < frames; ++i) {
                app.handleEvents();
                app.frame(kFrame);
            }
        };
        play(1);
        mouse(SDL_MOUSEBUTTONDOWN, centre("Canvas/Message/Got_It"));
        // Pushed together with the press, so the same frame sees the button go down and come up.
        mouse(SDL_MOUSEBUTTONUP, centre("Canvas/Message/Got_It"));
        play(20);
        // Gas with the right-hand button held down, then steer a little while coasting.
        mouse(SDL_MOUSEBUTTONDOWN, centre("Level7/DriveControls/Gas"));
        play(80);
        mouse(SDL_MOUSEBUTTONUP, centre("Level7/DriveControls/Gas"));
        mouse(SDL_MOUSEBUTTONDOWN, centre("Level7/DriveControls/Right"));
        play(30);
        mouse(SDL_MOUSEBUTTONUP, centre("Level7/DriveControls/Right"));
        // Lets the app handle the release of the steering button, which the recording is checked
        // for, and the truck roll on a little.
        play(40);
        // Copied out now, because the scene goes with the app at the end of this block.
        truckAtEnd = app.engine().scene()->findPath("Level7/MixerTruck")->position();
    }
    const std::string text = readAll(file);
    // The level has to be stored before the scene loads, so the two lines are looked for as one
    // piece, in this order.
    EXPECT_NE(text.find("store set Level_No 7\nload GamePlay\n"), std::string::npos) << text;
    EXPECT_NE(text.find("press Canvas/Message/Got_It\n"), std::string::npos) << text;
    EXPECT_NE(text.find("hold Level7/DriveControls/Gas\n"), std::string::npos) << text;
    EXPECT_NE(text.find("release Level7/DriveControls/Right\n"), std::string::npos) << text;
    EXPECT_NE(text.find("expect position Level7/MixerTruck "), std::string::npos) << text;
    // Measured as the distance of the truck's x from -64. Without this, a truck that stood still
    // could replay to the same end and the test would prove little.
    EXPECT_GT(std::abs(truckAtEnd.x + 64), 5.0f) << "the truck was driven";

    railsite::SimOptions sim;
    sim.contentDir = RAILSITE_SOURCE_CONTENT;
    sim.scenarios = {file};
    sim.quiet = true;
    rstest::CaptureOutput capture;
    // 0 means that the recording's own expectations held. The captured output and the scenario's
    // text are printed if they did not.
    EXPECT_EQ(railsite::runScenarios(sim), 0) << capture.out() << text;
}

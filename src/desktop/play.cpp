// `railsite` in a window: the player's game loop, and the screenshot run for tests and docs.
#include "app/play.hpp"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <iostream>

#include "desktop/desktop_app.hpp"

namespace railsite {

namespace {

using desktop::DesktopApp;

// Longest frame the game is told about: after a stall (a dragged window, a breakpoint) play
// goes on from where it was instead of racing through the missed time.
constexpr float kLongestFrame = 0.1f;
constexpr float kScreenshotFrame = 1.0f / 60.0f;

int playForTheScreen(DesktopApp& app) {
    const Uint64 ticksPerSecond = SDL_GetPerformanceFrequency();
    // Where waiting for the screen's refresh does not hold frames back (a virtual display, a
    // driver without vsync), the loop waits out the rest of a refresh itself instead of
    // drawing frames nobody sees.
    const Uint64 refresh = ticksPerSecond / static_cast<Uint64>(app.refreshRate());
    Uint64 last = SDL_GetPerformanceCounter();
    while (!app.closing()) {
        app.handleEvents();
        const Uint64 now = SDL_GetPerformanceCounter();
        const float seconds = static_cast<float>(static_cast<double>(now - last) / static_cast<double>(ticksPerSecond));
        last = now;
        app.frame(std::clamp(seconds, 0.0f, kLongestFrame));
        app.present();
        const Uint64 spent = SDL_GetPerformanceCounter() - now;
        if (spent + ticksPerSecond / 1000 < refresh)
            SDL_Delay(static_cast<Uint32>((refresh - spent) * 1000 / ticksPerSecond));
    }
    return 0;
}

// The same frames on every run: a fixed 1/60 s each, however long drawing takes.
int playForAPicture(DesktopApp& app, const PlayOptions& options) {
    const long frames = std::max(1L, std::lround(options.afterSeconds / kScreenshotFrame));
    for (long i = 0; i < frames && !app.closing(); ++i) {
        app.handleEvents();
        app.frame(kScreenshotFrame);
        if (i + 1 < frames) app.present();
    }
    const std::string problem = desktop::writePng(*options.screenshot, app.picture());
    if (!problem.empty()) {
        std::cerr << problem << "\n";
        return 1;
    }
    return 0;
}

}  // namespace

int playInWindow(const PlayOptions& options) {
    if (options.level && *options.level < 1) {
        std::cerr << "railsite: option '--level' requires a level number from 1 up, not " << *options.level << "\n";
        return 2;
    }
    if (options.scenario) {
        std::cerr << "railsite: option '--scenario' is not available in the window yet; run the file with "
                     "'railsite sim' instead\n";
        return 2;
    }
    try {
        DesktopApp app(options, options.screenshot ? DesktopApp::Mode::Screenshot : DesktopApp::Mode::Play);
        app.start();
        return options.screenshot ? playForAPicture(app, options) : playForTheScreen(app);
    } catch (const desktop::StartupError& e) {
        std::cerr << e.what() << "\n";
        return e.status;
    }
}

}  // namespace railsite

// `railsite` in a window: the player's game loop, and the screenshot run for tests and docs.
#include "app/play.hpp"

#include <SDL.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <algorithm>
#include <cmath>
#include <iostream>
#include <memory>

#include "app/scenario.hpp"
#include "app/scenario_run.hpp"
#include "desktop/desktop_app.hpp"

namespace railsite {

namespace {

using desktop::DesktopApp;

// Longest frame the game is told about: after a stall (a dragged window, a breakpoint) play
// goes on from where it was instead of racing through the missed time.
constexpr float kLongestFrame = 0.1f;
constexpr float kScreenshotFrame = 1.0f / 60.0f;

// While recording, every frame is this long: the replay plays the same frames.
constexpr float kRecordedFrame = 1.0f / 60.0f;

int playForTheScreen(DesktopApp& app, bool fixedFrames = false) {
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
        app.frame(fixedFrames ? kRecordedFrame : std::clamp(seconds, 0.0f, kLongestFrame));
        app.present();
        const Uint64 spent = SDL_GetPerformanceCounter() - now;
        if (spent + ticksPerSecond / 1000 < refresh)
            SDL_Delay(static_cast<Uint32>((refresh - spent) * 1000 / ticksPerSecond));
    }
    return 0;
}

#ifdef __EMSCRIPTEN__
// In the browser, the page's frame callback is the loop: each call plays and draws one frame,
// and the browser gets control back in between (it shows the frame and delivers the events).
struct BrowserLoop {
    std::unique_ptr<DesktopApp> app;
    Uint64 last = 0;
};

void browserFrame(void* arg) {
    auto& loop = *static_cast<BrowserLoop*>(arg);
    DesktopApp& app = *loop.app;
    if (app.closing()) {
        // A page cannot close its tab: the game ends, and the page says how to play again.
        emscripten_cancel_main_loop();
        loop.app.reset();
        EM_ASM({
            if (Module["onGameEnded"]) Module["onGameEnded"]();
        });
        return;
    }
    app.handleEvents();
    const Uint64 now = SDL_GetPerformanceCounter();
    const float seconds =
        static_cast<float>(static_cast<double>(now - loop.last) / static_cast<double>(SDL_GetPerformanceFrequency()));
    loop.last = now;
    app.frame(std::clamp(seconds, 0.0f, kLongestFrame));
    app.present();
}

// Hands the game to the browser's frame callback; never returns (the program lives on in
// the page after main has gone).
int playInTheBrowser(std::unique_ptr<DesktopApp> app) {
    static BrowserLoop loop;
    loop.app = std::move(app);
    loop.last = SDL_GetPerformanceCounter();
    emscripten_set_main_loop_arg(browserFrame, &loop, 0, true);
    return 0;
}
#endif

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

// A scenario in the window: its runner plays the frames and the window shows each one, at
// the pace of its frame length so it can be watched. At its end, the picture of that end is
// taken (with --screenshot), else the player takes over the game where the scenario left it.
int playScenario(const PlayOptions& options) {
    DesktopApp app(options, options.screenshot ? DesktopApp::Mode::Screenshot : DesktopApp::Mode::Play);
    app.setPlayerInput(false);
    const bool watched = !options.screenshot;
    const Uint64 ticksPerSecond = SDL_GetPerformanceFrequency();
    Uint64 last = SDL_GetPerformanceCounter();
    int pictureStatus = 0;
    ScenarioHost host;
    host.show = [&app](rs::Engine* engine) { app.showEngine(engine); };
    host.playFrame = [&](rs::Engine&, float seconds) {
        app.handleEvents();
        if (app.windowClosed()) throw ScenarioStopped{"the window was closed"};
        app.frame(seconds);
        if (!watched) return;
        app.present();
        const Uint64 due = last + static_cast<Uint64>(seconds * static_cast<double>(ticksPerSecond));
        const Uint64 now = SDL_GetPerformanceCounter();
        if (now < due) SDL_Delay(static_cast<Uint32>((due - now) * 1000 / ticksPerSecond));
        last = std::max(due, now);
    };
    host.ended = [&](rs::Engine&, Outcome) {
        if (options.screenshot) {
            app.redraw();
            const std::string problem = desktop::writePng(*options.screenshot, app.picture());
            if (!problem.empty()) {
                std::cerr << problem << "\n";
                pictureStatus = 1;
            }
            return;
        }
        app.setPlayerInput(true);
        playForTheScreen(app);
    };
    const int status = runScenarioIn(options.contentDir, *options.scenario, std::move(host));
    return status != 0 ? status : pictureStatus;
}

}  // namespace

int playInWindow(const PlayOptions& options) {
    if (options.level && *options.level < 1) {
        std::cerr << "railsite: option '--level' requires a level number from 1 up, not " << *options.level << "\n";
        return 2;
    }
    if (options.record && (options.screenshot || options.scenario)) {
        std::cerr << "railsite: option '--record' cannot be given with '"
                  << (options.screenshot ? "--screenshot" : "--scenario") << "': it records the player's own play\n";
        return 2;
    }
    if (options.scenario && (options.level || options.startScene)) {
        std::cerr << "railsite: option '" << (options.level ? "--level" : "--scene")
                  << "' cannot be given with '--scenario': the scenario loads its own scenes\n";
        return 2;
    }
    try {
        if (options.scenario) return playScenario(options);
#ifdef __EMSCRIPTEN__
        if (!options.screenshot) {
            auto app = std::make_unique<DesktopApp>(options, DesktopApp::Mode::Play);
            app->start();
            return playInTheBrowser(std::move(app));
        }
#endif
        DesktopApp app(options, options.screenshot ? DesktopApp::Mode::Screenshot : DesktopApp::Mode::Play);
        app.start();
        return options.screenshot ? playForAPicture(app, options)
                                  : playForTheScreen(app, static_cast<bool>(options.record));
    } catch (const desktop::StartupError& e) {
        std::cerr << e.what() << "\n";
        return e.status;
    }
}

}  // namespace railsite

// railsite_render_bench: how fast the window draws the shipped scenes. Reports the time to the
// menu's first frame, the median and 95th-percentile frame time of every scene (and of the
// gameplay scene with every level's meshes at once, an upper bound), and the peak memory.
// Runs headless at 1280×720 on Mesa's software renderer with two threads unless told otherwise.
#include "desktop/gl.hpp"
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "app/cli.hpp"
#include "core/game.hpp"
#include "desktop/desktop_app.hpp"
#include "desktop/gl_program.hpp"
#include "desktop/startup_timeline.hpp"
#include "engine/scene.hpp"
#include "engine/ui.hpp"
#include "frontend/MainMenu.hpp"
#include "frontend/Menu.hpp"

namespace {

using Clock = std::chrono::steady_clock;
using railsite::desktop::DesktopApp;

const char* kUsage =
    "Usage: railsite_render_bench [--content DIR] [--frames N] [--width W] [--height H] [--graphics low|high]\n"
    "                             [--only NAME] [--levels N] [--save-dir DIR] [--start-only] [--scale S|auto]\n"
    "(the look: low by default, as a software renderer's player gets it; --scale S pins the high\n"
    "look's 3D picture at S (0.25 to 1) of the window's size, auto (the default) lets it follow\n"
    "the frame time as in play, each row from where the one before left it; --only NAME times one row\n"
    "alone, as the table names it: a scene, \"GamePlay, level N\", \"levels\" for every level or\n"
    "\"everything\" for every level's meshes at once; --levels N plays levels 1 to N in the gameplay\n"
    "scene, 23 by default (1 to 11 the main menu's list, 12 to 23 the extended menu's 1 to 12), 0 for none;\n"
    "--save-dir DIR starts with that save folder and keeps it, else a fresh one is made and removed;\n"
    "--start-only reports the time to the first frame and stops)\n"
    "Frame times of the shipped scenes, the time to the menu's first frame at a first start (every\n"
    "program compiled) and at a later one (a second run of the bench on the same save folder, loading\n"
    "the program binaries the first kept) and the peak memory.\n"
    "Unless set, SDL_VIDEODRIVER=offscreen, SDL_AUDIODRIVER=dummy and LP_NUM_THREADS=2.\n";

constexpr float kFrame = 1.0f / 60.0f;
/// Levels of the main menu's list; those after them are the extended menu's, in the same scene.
constexpr int kMainLevels = 11;
constexpr int kAllLevels = 23;
constexpr int kWarmUp = 30;
// Frames for the picture's scale to settle before a row is timed, when it follows the frame
// time: from full size to the smallest step takes three medians of 15 frames.
constexpr int kSettle = 90;

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Timing {
    int frames = 0;
    double median = 0, p95 = 0;
    double cpu = 0;  // processor time of every thread (the driver's too) per frame, ms
    std::size_t meshes = 0;
    int draws = 0;
    float scale = 1;  // the picture's scale at the row's end
};

// Processor time used so far by every thread of the program, ms. On a machine shared with
// other work it is steadier than the time on the clock.
double cpuMilliseconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// One frame as the player gets it: events, play, drawing finished, shown.
Clock::duration timedFrame(DesktopApp& app) {
    const auto t = Clock::now();
    app.handleEvents();
    app.frame(kFrame);
    glFinish();
    app.present();
    return Clock::now() - t;
}

// Plays the scene that is loaded and times up to `frames` frames of it; stops early if the
// scene moves on by itself (the splash does after 3 s).
Timing measure(DesktopApp& app, int frames) {
    const rs::Scene* scene = app.engine().scene();
    const int warmUp = app.pictureScaleFollows() && app.graphicsQuality() == railsite::desktop::GraphicsQuality::High
                           ? kSettle
                           : kWarmUp;
    for (int i = 0; i < warmUp; ++i) timedFrame(app);
    std::vector<double> times;
    Timing t;
    const double cpuBefore = cpuMilliseconds();
    for (int i = 0; i < frames && app.engine().scene() == scene && !app.closing(); ++i) {
        times.push_back(ms(timedFrame(app)));
        t.meshes = std::max(t.meshes, app.view().instanceCount());
        t.draws = std::max(t.draws, app.drawCalls());
    }
    t.frames = static_cast<int>(times.size());
    t.scale = app.pictureScale();
    if (times.empty()) return t;
    t.cpu = (cpuMilliseconds() - cpuBefore) / t.frames;
    std::sort(times.begin(), times.end());
    t.median = times[times.size() / 2];
    t.p95 = times[std::min(times.size() - 1, times.size() * 95 / 100)];
    return t;
}

// Past a level's opening as a player gets past it: presses the shown "SKIP INTRO", "GOT IT"
// and "START" buttons as they come, for up to 10 s of game time, until the level is on. The
// main list's levels are on at "GOT IT"; the extended menu's show their site 2 s after the
// instruction panel's "START".
void openLevel(DesktopApp& app) {
    constexpr int kShownAfterStart = 150;  // frames: the 2 s and a little more
    int startPressedAt = -1;
    for (int frame = 0; frame < 600; ++frame) {
        app.frame(kFrame);
        glFinish();
        app.present();
        if (startPressedAt >= 0 && frame - startPressedAt >= kShownAfterStart) return;
        if (frame % 15 != 0) continue;
        rs::Scene* scene = app.engine().scene();
        if (!scene) return;
        for (const auto& root : scene->roots())
            for (rs::Button* b : root->getComponentsInChildren<rs::Button>()) {
                if (!b->isActiveAndEnabled() || !b->interactable) continue;
                if (b->label == "SKIP INTRO") b->press();
                if (b->label == "START" && startPressedAt < 0) {
                    b->press();
                    startPressedAt = frame;
                }
                if (b->label == "GOT IT") {
                    b->press();
                    return;
                }
            }
    }
}

// Opens level `level` as its button does: the main menu's for 1 to 11, the extended menu's
// (its level level - 11) after them.
void chooseLevel(DesktopApp& app, int level) {
    app.engine().store().setInt(railsite::keys::kLevelNo, level);
    if (level <= kMainLevels)
        railsite::Menu::levelnum = level;
    else
        railsite::MainMenu::levelNo = level - kMainLevels;
}

void row(const std::string& name, const Timing& t) {
    std::printf("%-34s %6d %9.2f %8.2f %8.0f %8.2f %7zu %6d %6.2f\n", name.c_str(), t.frames, t.median, t.p95,
                t.median > 0 ? 1000.0 / t.median : 0.0, t.cpu, t.meshes, t.draws, t.scale);
}

// The time to the first frame of a later start: this bench run again on the same save folder,
// so it loads the program binaries this run kept. Its one line goes to standard output.
void timeLaterStart(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::fflush(stdout);
    pid_t child = 0;
    if (posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, argv.data(), environ) != 0) {
        std::printf("(a later start could not be timed: the bench cannot run itself again)\n");
        return;
    }
    int status = 0;
    waitpid(child, &status, 0);
}

// Ends a --start-only run once its one line is written.
struct Stop {};

bool number(const char* s, int& out) {
    const std::string v = s;
    auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), out);
    return ec == std::errc() && p == v.data() + v.size() && out > 0;
}

}  // namespace

int main(int argc, char** argv) {
    const auto started = Clock::now();
    std::optional<std::string> content;
    int frames = 300, width = 1280, height = 720;
    std::string graphics = "low";
    std::string only;
    std::string scale = "auto";
    int levels = kAllLevels;
    std::optional<std::filesystem::path> keptSaveDir;
    bool startOnly = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--help") {
            std::cout << kUsage;
            return 0;
        } else if (a == "--content" && hasValue) {
            content = argv[++i];
        } else if (a == "--frames" && hasValue && number(argv[i + 1], frames)) {
            ++i;
        } else if (a == "--width" && hasValue && number(argv[i + 1], width)) {
            ++i;
        } else if (a == "--height" && hasValue && number(argv[i + 1], height)) {
            ++i;
        } else if (a == "--only" && hasValue) {
            only = argv[++i];
        } else if (a == "--levels" && hasValue &&
                   (std::string(argv[i + 1]) == "0" || (number(argv[i + 1], levels) && levels <= kAllLevels))) {
            if (std::string(argv[++i]) == "0") levels = 0;
        } else if (a == "--scale" && hasValue && railsite::validPictureScale(argv[i + 1])) {
            scale = argv[++i];
        } else if (a == "--save-dir" && hasValue) {
            keptSaveDir = argv[++i];
        } else if (a == "--start-only") {
            startOnly = true;
        } else if (a == "--graphics" && hasValue && (std::string(argv[i + 1]) == "low" || std::string(argv[i + 1]) == "high")) {
            graphics = argv[++i];
        } else {
            std::cerr << "railsite_render_bench: bad argument '" << a << "'\n" << kUsage;
            return 2;
        }
    }
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("LP_NUM_THREADS", "2", 0);

    const auto saveDir =
        keptSaveDir.value_or(std::filesystem::temp_directory_path() / ("railsite-bench-" + std::to_string(::getpid())));
    railsite::PlayOptions options;
    options.contentDir = railsite::findContentDir(content);
    options.saveDir = saveDir;
    options.width = width;
    options.height = height;
    options.graphics = graphics;
    options.pictureScale = scale;
    // Straight to the menu (or the first scene of other content), as fast as it can be shown.
    try {
        for (const auto& scene : rs::ContentLoader(options.contentDir).buildList())
            if (scene.name == "MainMenu") options.startScene = scene.name;
    } catch (const rs::ContentError&) {
        // DesktopApp names the fault.
    }

    int status = 0;
    try {
        DesktopApp app(options, DesktopApp::Mode::Bench);
        app.start();
        app.frame(kFrame);
        glFinish();
        app.present();
        const double firstFrame = railsite::desktop::millisecondsSinceProcessStart();
        const double beforeMain = firstFrame - ms(Clock::now() - started);
        railsite::desktop::markStartup("the first frame finished (glFinish)");
        const auto programs = railsite::desktop::programCounts();
        const std::string start = programs.linked == 0 && programs.loaded > 0 ? "later start" : "first start";

        if (!startOnly)
            std::printf("railsite render bench: %dx%d, graphics %s, %s, LP_NUM_THREADS=%s\n", width, height,
                        graphics.c_str(), app.rendererName().c_str(), std::getenv("LP_NUM_THREADS"));
        std::printf("time to the first frame of %s, %s: %.0f ms (process start to a finished frame, %.0f ms of it "
                    "before main; %d programs compiled, %d loaded from their binaries)\n",
                    app.engine().scene()->name().c_str(), start.c_str(), firstFrame, beforeMain, programs.linked,
                    programs.loaded);
        if (startOnly) throw Stop{};
        if (!keptSaveDir) {
            std::vector<std::string> again = {argv[0], "--save-dir", saveDir.string(), "--start-only",
                                              "--width", std::to_string(width), "--height", std::to_string(height),
                                              "--graphics", graphics};
            if (content) again.insert(again.end(), {"--content", *content});
            timeLaterStart(again);
        }
        if (graphics == "high")
            std::printf("the 3D picture: %s\n",
                        !app.pictureScaleFollows()
                            ? ("pinned at " + scale + " of the window's size").c_str()
                            : app.frameCostsOnGpu() ? "scaled to hold 16.7 ms, frames timed by the GPU's timer queries"
                                                    : "scaled to hold 16.7 ms, frames timed on the clock");
        std::printf("\n");
        std::printf("%-34s %6s %9s %8s %8s %8s %7s %6s %6s\n", "scene", "frames", "median ms", "p95 ms", "fps", "cpu ms",
                    "meshes", "draws", "scale");

        double heaviest = 0;
        std::string heaviestName;
        const auto timeIt = [&](const std::string& name, const Timing& t) {
            row(name, t);
            if (t.median > heaviest) heaviest = t.median, heaviestName = name;
        };
        const auto& scenes = app.engine().scenes();
        const int gameplay = app.engine().sceneIndex("GamePlay");
        for (std::size_t i = 0; i < scenes.size(); ++i) {
            // The gameplay scene is only ever opened on a chosen level: it is timed level by
            // level below (opened with none, its path managers have no checkpoints to show).
            if (static_cast<int>(i) == gameplay) continue;
            if (!only.empty() && only != scenes[i].name) continue;
            app.engine().loadSceneNow(static_cast<int>(i));
            timeIt(scenes[i].name, measure(app, frames));
        }
        // Each level as its button in either menu opens it, past its opening.
        for (int level = 1; gameplay >= 0 && level <= levels; ++level) {
            const std::string name = "GamePlay, level " + std::to_string(level);
            if (!only.empty() && only != "levels" && only != name) continue;
            chooseLevel(app, level);
            app.engine().loadSceneNow(gameplay);
            openLevel(app);
            timeIt(name, measure(app, frames));
        }
        // Every level's objects drawn at once: more than any one level ever shows.
        if (gameplay >= 0 && (only.empty() || only == "everything")) {
            // On the level last timed, or the first, as the game opens this scene with none chosen.
            if (!app.engine().store().hasKey(railsite::keys::kLevelNo)) chooseLevel(app, 1);
            app.engine().loadSceneNow(gameplay);
            app.setDrawEverything(true);
            row("GamePlay, every level's meshes", measure(app, frames));
            app.setDrawEverything(false);
        }

        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        std::printf("\nheaviest scene as played: %s, median %.2f ms a frame (%.0f frames a second)\n",
                    heaviestName.c_str(), heaviest, heaviest > 0 ? 1000.0 / heaviest : 0.0);
        std::printf("peak memory (ru_maxrss): %.1f MB\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
    } catch (const Stop&) {
    } catch (const railsite::desktop::StartupError& e) {
        std::cerr << e.what() << "\n";
        status = e.status;
    } catch (const rs::ContentError& e) {
        std::cerr << "railsite_render_bench: " << e.what() << "\n";
        status = 1;
    }
    std::error_code ec;
    if (!keptSaveDir) std::filesystem::remove_all(saveDir, ec);
    return status;
}

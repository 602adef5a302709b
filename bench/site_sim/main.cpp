// railsite_bench_site: runs the site-sim workload headless for a number of frames at 1/60 s
// and prints what it counted. `--scale K` copies every group of the scene K times.
//
//   railsite_bench_site [--frames N] [--scale K] [--content DIR]
//
// stdout: one "name count" line each for frames, toggles, pings, enters and leaves.
// stderr: one line, the time of the frame loop alone (the load and teardown left out), then
// the time of the teardown (every object hidden and destroyed, the engine closed).
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/content.hpp"
#include "engine/engine.hpp"
#include "site_scripts.hpp"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

constexpr const char* kProgram = "railsite_bench_site";
constexpr float kFrame = 1.0f / 60.0f;
constexpr float kCopySpacing = 3;  // along Z, between copies of a group's children

struct Options {
    long frames = 10000;
    int scale = 1;
    fs::path content = RAILSITE_SITE_SIM_CONTENT;
};

[[noreturn]] void usage(const std::string& problem) {
    std::cerr << kProgram << ": " << problem << "\n"
              << "usage: " << kProgram << " [--frames N] [--scale K] [--content DIR]\n";
    std::exit(2);
}

long wholeNumber(const std::string& option, const char* text, long lo, long hi) {
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text, &end, 10);
    if (errno || end == text || *end || v < lo || v > hi)
        usage(option + " wants a whole number from " + std::to_string(lo) + " to " + std::to_string(hi) +
              ", not '" + text + "'");
    return v;
}

Options parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "-h" || a == "--help") {
            std::cout << "usage: " << kProgram << " [--frames N] [--scale K] [--content DIR]\n";
            std::exit(0);
        }
        if (a != "--frames" && a != "--scale" && a != "--content") usage("unknown option '" + a + "'");
        if (i + 1 >= argc) usage(a + " needs a value");
        const char* v = argv[++i];
        if (a == "--frames") o.frames = wholeNumber(a, v, 0, 100000000);
        else if (a == "--scale") o.scale = static_cast<int>(wholeNumber(a, v, 1, 1000));
        else o.content = v;
    }
    return o;
}

/// A folder of its own under the system's temporary folder, removed when the run ends.
struct Scratch {
    fs::path dir;
    explicit Scratch(const char* what) {
        dir = fs::temp_directory_path() / (std::string("railsite-site-sim-") + what + "-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    ~Scratch() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

/// The scene with every group's children copied `scale` times, written into `into` beside
/// a copy of the prefabs, so that the ordinary content loader reads it.
void writeScaled(const fs::path& from, int scale, const fs::path& into) {
    std::ifstream in(from / "scenes" / "site_sim.json");
    if (!in) throw rs::ContentError((from / "scenes" / "site_sim.json").string() + ": cannot be read");
    json scene;
    try {
        scene = json::parse(in);
    } catch (const json::exception& e) {
        throw rs::ContentError((from / "scenes" / "site_sim.json").string() + ": not valid JSON (" + e.what() + ")");
    }
    for (json& group : scene["objects"]) {
        if (!group.contains("children")) continue;
        json copies = json::array();
        for (int k = 0; k < scale; ++k)
            for (json child : group["children"]) {
                if (k > 0) {
                    child["name"] = child.value("name", "") + "_" + std::to_string(k);
                    json pos = child.value("position", json::array({0, 0, 0}));
                    pos[2] = pos[2].get<double>() + kCopySpacing * k;
                    child["position"] = pos;
                }
                copies.push_back(std::move(child));
            }
        group["children"] = std::move(copies);
    }
    fs::create_directories(into / "scenes");
    fs::copy(from / "prefabs", into / "prefabs", fs::copy_options::recursive);
    fs::copy_file(from / "scenes.json", into / "scenes.json");
    std::ofstream(into / "scenes" / "site_sim.json") << scene.dump(1);
}

}  // namespace

int main(int argc, char** argv) {
    const Options opt = parse(argc, argv);
    if (!fs::is_regular_file(opt.content / "scenes.json")) {
        std::cerr << kProgram << ": " << opt.content.string() << " holds no scenes.json\n";
        return 2;
    }
    try {
        Scratch save("save");
        std::optional<Scratch> scaled;
        fs::path content = opt.content;
        if (opt.scale > 1) {
            scaled.emplace("content");
            writeScaled(opt.content, opt.scale, scaled->dir);
            content = scaled->dir;
        }
        site_sim::Counters& n = site_sim::counters();
        n = {};
        long frames = 0;
        double loopSeconds = 0, teardownSeconds = 0;
        {
            rs::ContentLoader loader(content);
            std::optional<rs::Engine> engine;
            engine.emplace(rs::Engine::Options{loader.buildList(), loader.builder(), save.dir, true});
            engine->loadSceneNow("SiteSim");
            const auto t0 = std::chrono::steady_clock::now();
            for (; frames < opt.frames; ++frames) engine->frame(kFrame);
            const auto t1 = std::chrono::steady_clock::now();
            engine.reset();
            const auto t2 = std::chrono::steady_clock::now();
            loopSeconds = std::chrono::duration<double>(t1 - t0).count();
            teardownSeconds = std::chrono::duration<double>(t2 - t1).count();
        }
        std::cout << "frames " << frames << "\n"
                  << "toggles " << n.toggles << "\n"
                  << "pings " << n.pings << "\n"
                  << "enters " << n.enters << "\n"
                  << "leaves " << n.leaves << "\n";
        std::fprintf(stderr, "%s: scale %d, frame loop %.3f s, %.2f us a frame, teardown %.3f s\n", kProgram,
                     opt.scale, loopSeconds, frames ? loopSeconds * 1e6 / static_cast<double>(frames) : 0.0,
                     teardownSeconds);
    } catch (const std::exception& e) {
        std::cerr << kProgram << ": " << e.what() << "\n";
        return 1;
    }
    return 0;
}

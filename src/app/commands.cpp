// The command line: railsite [play options] | sim ... | check [DIR] | --help | --version.
#include "app/commands.hpp"

#include <charconv>
#include <iostream>
#include <optional>

#include "app/cli.hpp"
#include "app/play.hpp"
#include "app/scenario.hpp"

namespace railsite {

namespace {

const char* kUsage =
    "Usage: railsite [OPTION]...            play the game in a window\n"
    "   or: railsite sim [OPTION]... SCENARIO...  run scenario files headless\n"
    "   or: railsite check [CONTENT_DIR]    report every content fault\n"
    "\n"
    "A single-player railway construction-site game.\n"
    "\n"
    "Options:\n"
    "  --content DIR        read scenes and prefabs from DIR\n"
    "  --save-dir DIR       keep progress in DIR instead of the per-user folder\n"
    "  --level N            open level N of the main menu's list (stores it as the level to play)\n"
    "  --scene NAME         start in scene NAME instead of the splash\n"
    "  --scenario FILE      play a scenario file in the window first (with --screenshot)\n"
    "  --screenshot FILE    write a PNG of the window after --after seconds, then quit\n"
    "  --after SECONDS      game seconds before the screenshot (default 3)\n"
    "  --width W, --height H  window size in pixels\n"
    "  --fullscreen         start in fullscreen\n"
    "  --graphics low|high  the look: flat colours, or sky, shadows, fog and surfaces\n"
    "                       (default: remembered, or chosen at the first start)\n"
    "  --quiet              (sim) print only failures\n"
    "  --help               display this help and exit\n"
    "  --version            output version information and exit\n"
    "\n"
    "Without a display, run with SDL_VIDEODRIVER=offscreen (or under xvfb-run).\n";

int usageError(const std::string& message) {
    std::cerr << "railsite: " << message << " (try 'railsite --help')\n";
    return 2;
}

bool parseInt(const std::string& s, int& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

bool parseFloat(const std::string& s, float& out) {
    try {
        std::size_t used = 0;
        out = std::stof(s, &used);
        return used == s.size() && out >= 0;
    } catch (...) {
        return false;
    }
}

}  // namespace

int runCommandLine(const std::vector<std::string>& args) {
    for (const auto& a : args) {
        if (a == "--") break;
        if (a == "--help") {
            std::cout << kUsage;
            return 0;
        }
        if (a == "--version") {
            std::cout << "railsite " << RAILSITE_VERSION << "\n";
            return 0;
        }
    }

    std::string command = "play";
    std::size_t i = 0;
    if (!args.empty() && (args[0] == "sim" || args[0] == "check")) {
        command = args[0];
        i = 1;
    }

    std::optional<std::string> content, saveDir;
    std::vector<std::string> positional;
    PlayOptions play;
    bool quiet = false;
    for (; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& out) -> bool {
            if (i + 1 >= args.size()) return false;
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--content") {
            if (!value(v)) return usageError("option '--content' requires a folder");
            content = v;
        } else if (a == "--save-dir") {
            if (!value(v)) return usageError("option '--save-dir' requires a folder");
            saveDir = v;
        } else if (a == "--quiet" && command == "sim") {
            quiet = true;
        } else if (command == "play" && a == "--level") {
            int n = 0;
            if (!value(v) || !parseInt(v, n)) return usageError("option '--level' requires a whole number");
            play.level = n;
        } else if (command == "play" && a == "--scene") {
            if (!value(v)) return usageError("option '--scene' requires a scene name");
            play.startScene = v;
        } else if (command == "play" && a == "--scenario") {
            if (!value(v)) return usageError("option '--scenario' requires a file");
            play.scenario = v;
        } else if (command == "play" && a == "--screenshot") {
            if (!value(v)) return usageError("option '--screenshot' requires a file name");
            play.screenshot = v;
        } else if (command == "play" && a == "--after") {
            if (!value(v) || !parseFloat(v, play.afterSeconds))
                return usageError("option '--after' requires a number of seconds");
        } else if (command == "play" && (a == "--width" || a == "--height")) {
            int n = 0;
            if (!value(v) || !parseInt(v, n) || n < 64 || n > 16384)
                return usageError("option '" + a + "' requires a size in pixels (64 to 16384)");
            (a == "--width" ? play.width : play.height) = n;
        } else if (command == "play" && a == "--fullscreen") {
            play.fullscreen = true;
        } else if (command == "play" && a == "--graphics") {
            if (!value(v) || (v != "low" && v != "high"))
                return usageError("option '--graphics' requires 'low' or 'high'");
            play.graphics = v;
        } else if (a.size() > 1 && a[0] == '-') {
            return usageError("unrecognized option '" + a + "'");
        } else {
            positional.push_back(a);
        }
    }

    if (command == "check") {
        if (positional.size() > 1) return usageError("check takes at most one content folder");
        return runCheck(positional.empty() ? findContentDir(content) : std::filesystem::path(positional[0]));
    }
    if (command == "sim") {
        if (positional.empty()) return usageError("sim needs at least one scenario file");
        SimOptions sim;
        sim.contentDir = findContentDir(content);
        for (auto& p : positional) sim.scenarios.emplace_back(p);
        sim.quiet = quiet;
        return runScenarios(sim);
    }
    if (!positional.empty()) return usageError("unexpected argument '" + positional[0] + "'");
    play.contentDir = findContentDir(content);
    play.saveDir = findSaveDir(saveDir);
    return playInWindow(play);
}

}  // namespace railsite

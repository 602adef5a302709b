// The command line: railsite [play options] | sim ... | check [DIR] | --help | --version.
#include "app/commands.hpp"

#include <charconv>
#include <cmath>
#include <iostream>
#include <optional>

#include "app/cli.hpp"
#include "app/monkey.hpp"
#include "app/play.hpp"
#include "app/scenario.hpp"
#include "core/game.hpp"

namespace railsite {

namespace {

// The limits quoted in this text are checked separately by the parsing code below, so a changed
// bound must be changed in both places.
const char* kUsage =
    "Usage: railsite [OPTION]...            play the game in a window\n"
    "   or: railsite sim [OPTION]... SCENARIO...  run scenario files headless\n"
    "   or: railsite check [CONTENT_DIR]    report every content fault\n"
    "   or: railsite monkey --seed S --events N  random play headless until the first fault\n"
    "\n"
    "A single-player railway construction-site game.\n"
    "\n"
    "Options:\n"
    "  --content DIR        read scenes and prefabs from DIR\n"
    "  --save-dir DIR       keep progress in DIR instead of the per-user folder\n"
    "  --level N            open level N of the main menu's list at once (without --scene,\n"
    "                       the game starts in that level; it is stored as the level to play)\n"
    "  --scene NAME         start in scene NAME instead of the splash\n"
    "  --scenario FILE      play a scenario file in the window, then play on from its end\n"
    "                       (with --screenshot: the picture of its end)\n"
    "  --record FILE        write what you play to FILE as a scenario (replay: railsite sim FILE)\n"
    "  --screenshot FILE    write a PNG of the window after --after seconds, then quit\n"
    "  --after SECONDS      game seconds before the screenshot (default 3)\n"
    "  --width W, --height H  window size in pixels\n"
    "  --fullscreen         start in fullscreen\n"
    "  --graphics low|high  the look: flat colours, or sky, shadows, fog and surfaces\n"
    "                       (default: remembered, or chosen at the first start)\n"
    "  --scale S|auto       draw the high look's 3D view at S (0.25 to 1) of the window's\n"
    "                       size, or auto: smaller while frames take too long (the default;\n"
    "                       remembered; pictures are drawn at 1 unless told)\n"
    "  --verbose            also write the game's debug console lines to standard error\n"
    "                       (so does RAILSITE_VERBOSE=1); repeated lines are folded\n"
    "  --quiet              (sim) print only failures\n"
    "  --seed S, --events N (monkey) the seed of the random play and how many events it plays\n"
    "  --trace              (monkey) print scene loads, store writes and console lines as they happen\n"
    "  --help               display this help and exit\n"
    "  --version            output version information and exit\n"
    "\n"
    "Without a display, run with SDL_VIDEODRIVER=offscreen (or under xvfb-run).\n";

// Returns the exit status as well as printing, so a caller can leave with `return
// usageError(...)`. Status 2 keeps a wrong command line apart from the 1 that runCheck gives for
// content faults.
int usageError(const std::string& message) {
    std::cerr << "railsite: " << message << " (try 'railsite --help')\n";
    return 2;
}

// The most events one monkey run plays: a typo must not keep it busy for weeks.
constexpr long long kMostMonkeyEvents = 1'000'000'000;

// from_chars stops at the first character that is not part of the number, so the end pointer must
// be compared too: "12x" parses 12 but is refused. Leading spaces, a plus sign and values too
// large for the type are refused as well. A minus sign passes, so callers check the range
// themselves.
bool parseWhole(const std::string& s, long long& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

// The same rules for an int: "3000000000" fails as out of range for a 32-bit int instead of
// wrapping round.
bool parseInt(const std::string& s, int& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

// The longest wait before a screenshot: an hour of game time (216 000 frames).
constexpr float kLongestAfter = 3600;

// stof throws on text without a number and on overflow, and the catch turns both into false. It
// also accepts "nan" and "inf", hence the isfinite test, and the used count refuses "3s". The
// result is written before the range is checked, so `out` must not be used after a false return.
bool parseSeconds(const std::string& s, float& out) {
    try {
        std::size_t used = 0;
        out = std::stof(s, &used);
        return used == s.size() && std::isfinite(out) && out >= 0 && out <= kLongestAfter;
    } catch (...) {
        return false;
    }
}

}  // namespace

// An empty result means either "auto" or an invalid text, since stof throws on "auto" too;
// validPictureScale tells the two apart. "0.5" gives 0.5, while "0.2" and "0.5x" give nothing.
std::optional<float> pinnedPictureScale(const std::string& text) {
    try {
        std::size_t used = 0;
        const float v = std::stof(text, &used);
        if (used == text.size() && std::isfinite(v) && v >= 0.25f && v <= 1.0f) return v;
    } catch (...) {
    }
    return std::nullopt;
}

bool validPictureScale(const std::string& text) { return text == "auto" || pinnedPictureScale(text).has_value(); }

// Expects the arguments without the program's name, since args[0] is compared with the command
// names. Options are first gathered into the structs of each command, and the chosen command runs
// only once the whole line has been accepted; its result is the exit status.
int runCommandLine(const std::vector<std::string>& args) {
    // A pass of its own before any parsing, so that help is printed even when an earlier option is
    // wrong: `--level x --help` shows the usage text, not an error.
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
    // Only the first argument can name a command. In `--content DIR sim`, the word sim is a
    // positional argument of play and is refused further down.
    if (!args.empty() && (args[0] == "sim" || args[0] == "check" || args[0] == "monkey")) {
        command = args[0];
        i = 1;
    }

    // Left empty unless given, so that the folder lookups can tell a missing option from a chosen
    // one and fall back to their other sources.
    std::optional<std::string> content, saveDir;
    std::vector<std::string> positional;
    PlayOptions play;
    MonkeyOptions monkey;
    bool quiet = false;
    for (; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument whatever it looks like, even one starting with a dash, and moves
        // i past it so that the loop does not read it again as an option. Returns false at the end
        // of the line.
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
        } else if (command == "monkey" && (a == "--seed" || a == "--events" || a == "--resume-at")) {
            long long n = 0;
            // The three options share one check, but the upper bound holds for --events alone:
            // 2000000000 is refused there and accepted as a seed. The order of the tests matters,
            // as n is only meaningful once parseWhole has succeeded.
            if (!value(v) || !parseWhole(v, n) || n < 0 || (a == "--events" && n > kMostMonkeyEvents))
                return usageError("option '" + a + "' requires a whole number from 0" +
                                  (a == "--events" ? " to " + std::to_string(kMostMonkeyEvents) : std::string()));
            if (a == "--seed") monkey.seed = static_cast<std::uint64_t>(n);
            else if (a == "--events") monkey.events = static_cast<long>(n);
            else monkey.resumeAt = static_cast<long>(n);
        } else if (command == "monkey" && a == "--trace") {
            monkey.trace = true;
        } else if (a == "--quiet" && command == "sim") {
            quiet = true;
        } else if (command == "play" && a == "--level") {
            int n = 0;
            if (!value(v) || !parseInt(v, n)) return usageError("option '--level' requires a whole number");
            // Tested apart from the parse so that a number outside the list gets a message naming
            // the range and the value given.
            if (n < 1 || n > kMainMenuLevels)
                return usageError("option '--level' requires a level number from 1 to " +
                                  std::to_string(kMainMenuLevels) + ", not " + v);
            play.level = n;
        } else if (command == "play" && a == "--scene") {
            if (!value(v)) return usageError("option '--scene' requires a scene name");
            play.startScene = v;
        } else if (command == "play" && a == "--scenario") {
            if (!value(v)) return usageError("option '--scenario' requires a file");
            play.scenario = v;
        } else if (command == "play" && a == "--record") {
            if (!value(v)) return usageError("option '--record' requires a file name");
            play.record = v;
        } else if (command == "play" && a == "--screenshot") {
            if (!value(v)) return usageError("option '--screenshot' requires a file name");
            play.screenshot = v;
        } else if (command == "play" && a == "--after") {
            if (!value(v) || !parseSeconds(v, play.afterSeconds))
                return usageError("option '--after' requires a number of seconds from 0 to 3600");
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
        } else if (command == "play" && a == "--scale") {
            if (!value(v) || !validPictureScale(v))
                return usageError("option '--scale' requires 'auto' or a number from 0.25 to 1");
            // Stored as text, not as a number, because "auto" is a valid value too.
            play.pictureScale = v;
        } else if (command == "play" && a == "--verbose") {
            play.verbose = true;
        } else if (a.size() > 1 && a[0] == '-') {
            // Also reached by options of another command, because the branches above test the
            // command as well: `sim --level 3` ends here. A lone "-" is too short for this test
            // and counts as positional.
            return usageError("unrecognized option '" + a + "'");
        } else {
            // What these mean is settled per command below: scenario files for sim, at most one
            // folder for check, an error for monkey and play.
            positional.push_back(a);
        }
    }

    if (command == "monkey") {
        if (!positional.empty()) return usageError("unexpected argument '" + positional[0] + "'");
        monkey.contentDir = findContentDir(content);
        // Without the option the default in MonkeyOptions stays. findSaveDir is not asked, so its
        // lookup of the player's own progress folder plays no part here.
        if (saveDir) monkey.saveDir = *saveDir;
#ifndef __EMSCRIPTEN__  // under node no process starts again: kills restart in this one
        std::error_code ec;
        // With the error code, an unreadable link does not throw but leaves program empty.
        monkey.program = std::filesystem::read_symlink("/proc/self/exe", ec).string();
#endif
        return runMonkey(monkey);
    }
    if (command == "check") {
        if (positional.size() > 1) return usageError("check takes at most one content folder");
        // A folder given as an argument wins over --content and skips the lookup.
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
    // A mistyped command ends here too: `railsite simm` is read as play with a stray argument.
    if (!positional.empty()) return usageError("unexpected argument '" + positional[0] + "'");
    play.contentDir = findContentDir(content);
    // Looked up only after the whole line has been accepted, because findSaveDir can create the
    // per-user folder through SDL; a refused command line leaves no folder behind.
    play.saveDir = findSaveDir(saveDir);
    return playInWindow(play);
}

}  // namespace railsite

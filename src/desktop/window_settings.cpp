// Reading and writing window.json defensively: nothing in it can stop the game from starting.
#include "desktop/window_settings.hpp"

#include "app/play.hpp"

#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <sstream>

#include "engine/persist.hpp"

namespace railsite::desktop {

namespace {

// Reads one size key; false (with `why` set) when it is there but unusable.
bool readSize(const nlohmann::json& j, const char* key, int& out, std::string& why) {
    // A missing key counts as success and leaves `out` at the default the caller put there.
    if (!j.contains(key)) return true;
    const auto& v = j[key];
    // The type is tested first because get throws on a string or an object. The range is tested as
    // long long, before narrowing to int, so 5000000000 is refused instead of being cut to some
    // other number. 1280.0 is refused too, being a floating-point value.
    if (!v.is_number_integer() || v.get<long long>() < WindowSettings::kMinSize ||
        v.get<long long>() > WindowSettings::kMaxSize) {
        why = std::string("'") + key + "' must be a whole number of pixels from " +
              std::to_string(WindowSettings::kMinSize) + " to " + std::to_string(WindowSettings::kMaxSize);
        return false;
    }
    out = v.get<int>();
    return true;
}

// Moves a damaged file out of the way, keeping any earlier copy; "" when it could not be moved.
std::string moveAside(const std::filesystem::path& file) {
    const auto stamp =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    std::filesystem::path aside = file.string() + ".damaged-" + std::to_string(stamp);
    std::error_code ec;
    // Two damaged files within one second would share a name, and a rename can replace an existing
    // file. The names tried are therefore .damaged-100, .damaged-100-1, .damaged-100-2 and so on
    // until one is free.
    for (int n = 1; std::filesystem::exists(aside, ec); ++n)
        aside = file.string() + ".damaged-" + std::to_string(stamp) + "-" + std::to_string(n);
    std::filesystem::rename(file, aside, ec);
    return ec ? "" : aside.string();
}

}  // namespace

WindowSettings loadWindowSettings(const std::filesystem::path& file, std::string& problem, bool* mayReplace) {
    problem.clear();
    if (mayReplace) *mayReplace = true;
    WindowSettings defaults;
    std::error_code ec;
    // Only a definite "not there" is quiet. If the check itself fails, ec stays set and the file
    // is reported as unreadable further down.
    if (!std::filesystem::exists(file, ec) && !ec) return defaults;

    const std::string usingDefaults = "; using the default window (" + std::to_string(defaults.width) + "x" +
                                      std::to_string(defaults.height) + ", windowed)";
    auto unreadable = [&] {
        problem = "railsite: " + file.string() + ": cannot be read" + usingDefaults + " and leaving the file alone";
        if (mayReplace) *mayReplace = false;
        return defaults;
    };
    // Once the file has been moved, its path is free and saving may go ahead. If the move fails,
    // the damaged file is still in place, so mayReplace turns false to protect it.
    auto damaged = [&](const std::string& why) {
        problem = "railsite: " + file.string() + ": " + why + usingDefaults;
        const std::string aside = moveAside(file);
        if (!aside.empty()) problem += "; the file was kept as " + aside;
        else if (mayReplace) *mayReplace = false;
        return defaults;
    };

    std::ifstream in(file, std::ios::binary);
    // ec still holds the result of the exists check here, so it must be read before is_directory
    // overwrites it. Folders are tested separately because some platforms let a stream open one.
    if (ec || !in || std::filesystem::is_directory(file, ec)) return unreadable();
    std::stringstream text;
    text << in.rdbuf();
    if (in.bad()) return unreadable();
    nlohmann::json j;
    try {
        j = nlohmann::json::parse(text.str());
    } catch (const nlohmann::json::parse_error& e) {
        return damaged("is not valid JSON (at byte " + std::to_string(e.byte) + ")");
    } catch (const nlohmann::json::exception&) {
        // Well-formed text can still fail to parse: 1e999 does not fit a double and raises a
        // different exception from a syntax error.
        return damaged("is not valid JSON (a number out of range)");
    }
    if (!j.is_object()) return damaged("must hold a JSON object");

    // Values are gathered here, apart from the defaults, so one bad key discards them all: width
    // 1000 with height 10 gives 1280x720, not 1000x720.
    WindowSettings s;
    std::string why;
    if (!readSize(j, "width", s.width, why) || !readSize(j, "height", s.height, why)) return damaged(why);
    if (j.contains("fullscreen")) {
        if (!j["fullscreen"].is_boolean()) return damaged("'fullscreen' must be true or false");
        s.fullscreen = j["fullscreen"].get<bool>();
    }
    if (j.contains("graphics")) {
        const auto& g = j["graphics"];
        if (!g.is_string() || (g.get<std::string>() != "low" && g.get<std::string>() != "high"))
            return damaged("'graphics' must be \"low\" or \"high\"");
        s.graphics = g.get<std::string>();
    }
    if (j.contains("scale")) {
        const auto& v = j["scale"];
        // A number is turned back into text because pictureScale is stored as a string. Other
        // types become "", which matches neither branch below, and a quoted "0.5" is refused as
        // well.
        const std::string text = v.is_number() ? v.dump() : v.is_string() ? v.get<std::string>() : "";
        if (text == "auto" && v.is_string())
            s.pictureScale = "auto";
        else if (v.is_number() && pinnedPictureScale(text))
            s.pictureScale = text;
        else
            return damaged("'scale' must be \"auto\" or a number from 0.25 to 1");
    }
    return s;
}

std::string saveWindowSettings(const std::filesystem::path& file, const WindowSettings& s) {
    std::error_code ec;
    // A failure here is not reported at once; it shows up when the temporary file cannot be
    // written.
    std::filesystem::create_directories(file.parent_path(), ec);
    const auto temp = file.string() + ".new";
    {
        // This block closes the stream before the rename below.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        nlohmann::json j{{"width", s.width}, {"height", s.height}, {"fullscreen", s.fullscreen}};
        // Left out while empty, so the next load still sees that no look has been chosen.
        if (!s.graphics.empty()) j["graphics"] = s.graphics;
        // Written as a JSON number, since the loader refuses a quoted one. Other non-empty text is
        // saved as "auto".
        if (pinnedPictureScale(s.pictureScale))
            j["scale"] = std::stod(s.pictureScale);
        else if (!s.pictureScale.empty())
            j["scale"] = "auto";
        out << j.dump(2) << "\n";
        // Buffered output may fail only when it reaches the disk, so it is flushed before the
        // stream is tested.
        out.flush();
        if (!out) {
            std::filesystem::remove(temp, ec);
            return "railsite: cannot write " + temp;
        }
    }
    std::filesystem::rename(temp, file, ec);
    if (ec) {
        // The message is taken first because the remove below reuses ec.
        const std::string why = ec.message();
        std::filesystem::remove(temp, ec);
        return "railsite: cannot replace " + file.string() + ": " + why;
    }
    rs::persistSavedFiles();
    return "";
}

}  // namespace railsite::desktop

// The window's remembered size and fullscreen flag, kept in window.json in the save folder.
#pragma once

#include <filesystem>
#include <string>

namespace railsite::desktop {

struct WindowSettings {
    /// Size of the window when it is not fullscreen, in screen pixels.
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    /// "low" or "high"; empty until the first start has measured which one this machine draws
    /// smoothly.
    std::string graphics;
    /// The high look's 3D picture: "auto" (or empty) follows the frame time, a number from
    /// 0.25 to 1 pins its share of the window's size.
    std::string pictureScale;

    /// Smallest and largest size the file (and the command line) may ask for.
    static constexpr int kMinSize = 64;
    static constexpr int kMaxSize = 16384;

    bool operator==(const WindowSettings&) const = default;
};

/// Reads the settings. A missing file gives the defaults quietly; a damaged one gives the
/// defaults, is moved aside (to window.json.damaged-TIME) so that saving later does not
/// overwrite it, and sets `problem` to one line naming the file and what is wrong with it.
/// A file that cannot be read at all (a folder, no permission) is left where it is and
/// `mayReplace` (when given) is set to false: saving must not take its place.
WindowSettings loadWindowSettings(const std::filesystem::path& file, std::string& problem,
                                  bool* mayReplace = nullptr);

/// Writes the settings through a temporary file renamed into place, so a crash never leaves
/// half a file. Returns "" or a message naming the file.
std::string saveWindowSettings(const std::filesystem::path& file, const WindowSettings& settings);

}  // namespace railsite::desktop

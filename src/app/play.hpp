// What the window needs to start the game.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace railsite {

struct PlayOptions {
    std::filesystem::path contentDir;
    std::filesystem::path saveDir;
    /// Write a picture of the window to this file after `afterSeconds` of play, then quit.
    std::optional<std::filesystem::path> screenshot;
    float afterSeconds = 3;
    /// Start in this scene instead of the splash (by name).
    std::optional<std::string> startScene;
    /// Store this under "Level_No" before starting (to open a given level).
    std::optional<int> level;
    /// A scenario file to play before handing over to the player (or the screenshot).
    std::optional<std::filesystem::path> scenario;
    std::optional<int> width, height;
    bool fullscreen = false;
    /// "low" or "high"; empty: as the window settings say, or measured at the first start.
    std::string graphics;
};

/// Opens the window and plays until the player quits; returns the exit status.
int playInWindow(const PlayOptions& options);

}  // namespace railsite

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
    /// Open this level of the main menu's list, as its button would (without `startScene`
    /// the game starts in the gameplay scene).
    std::optional<int> level;
    /// A scenario file to play before handing over to the player (or the screenshot).
    std::optional<std::filesystem::path> scenario;
    /// Write what the player does to this file, as a scenario that replays it.
    std::optional<std::filesystem::path> record;
    std::optional<int> width, height;
    bool fullscreen = false;
    /// "low" or "high"; empty: as the window settings say, or measured at the first start.
    std::string graphics;
    /// The high look's 3D picture at this share of the window (0.25 to 1; 1: always full
    /// size), or "auto": scaled to hold the frame time. Empty: as the window settings say
    /// (pictures and scenarios in the window draw at 1).
    std::string pictureScale;
    /// Debug console lines also go to stderr (also when RAILSITE_VERBOSE is set to other than 0).
    bool verbose = false;
};

/// The scale a "--scale" value or the window settings' "scale" pins: a number from 0.25 to 1
/// (nullopt for "auto", or for anything else, which validPictureScale refuses).
std::optional<float> pinnedPictureScale(const std::string& text);
bool validPictureScale(const std::string& text);

/// Opens the window and plays until the player quits; returns the exit status.
int playInWindow(const PlayOptions& options);

}  // namespace railsite

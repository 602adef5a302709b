// `railsite monkey`: random but legal play, headless, over every scene and level, until the
// first crash, sanitizer report, content fault or stuck frame. A seed replays exactly.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace railsite {

struct MonkeyOptions {
    std::filesystem::path contentDir;
    std::uint64_t seed = 1;
    long events = 10000;
    /// A frame that takes longer than this (wall-clock seconds) is a stuck frame.
    double stuckSeconds = 60;
    /// Set when a killed run goes on in a new process: the event it goes on from, and the
    /// save folder the killed run used.
    long resumeAt = 0;
    std::optional<std::filesystem::path> saveDir;
    /// Print what happens (scene loads, store writes, console lines) with the event it follows.
    bool trace = false;
    /// The program to start again after a kill (this one).
    std::string program;
};

/// Plays; returns 0 when every event ran, 1 on a content fault or stuck frame (a crash or a
/// sanitizer report ends the process with their own status).
int runMonkey(const MonkeyOptions& options);

}  // namespace railsite

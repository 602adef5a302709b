// The command line of railsite: parsing and the commands that run without a window.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace railsite {

/// Where the shipped content lives: --content, else RAILSITE_CONTENT, else beside the
/// program, else the source tree it was built from.
std::filesystem::path findContentDir(const std::optional<std::string>& option);

/// Where progress is saved: --save-dir, else RAILSITE_SAVE_DIR, else SDL's per-user folder.
std::filesystem::path findSaveDir(const std::optional<std::string>& option);

/// `railsite check [CONTENT_DIR]`: loads every scene and prints every content fault.
/// Returns the exit status: 0 clean, 1 faults found.
int runCheck(const std::filesystem::path& contentDir);

}  // namespace railsite

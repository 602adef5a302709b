// The scenario runner: plays scenario files headless against the content and checks what
// must be seen. The language is described in docs/scenarios.md.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace railsite {

struct SimOptions {
    std::filesystem::path contentDir;
    std::vector<std::filesystem::path> scenarios;
    /// Print the trace as it happens (the default) or only failures.
    bool quiet = false;
};

/// Runs every scenario; returns 0 when all expectations held, 1 otherwise, 2 on a bad file.
int runScenarios(const SimOptions& options);

struct ScenarioHost;

/// Plays one scenario file in a host that shows it (the window), printing its trace as `sim`
/// does; the exit status as for `sim`.
int runScenarioIn(const std::filesystem::path& contentDir, const std::filesystem::path& file, ScenarioHost host);

}  // namespace railsite

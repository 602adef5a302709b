// Wall time of the playthroughs, headless: one benchmark per file of tests/playthroughs (the
// whole file: loading the scenes and every frame it plays), and one of all of them in turn.
// Run: build/release/railsite_bench --benchmark_filter=Playthrough
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <vector>

#include "app/cli.hpp"
#include "app/scenario.hpp"

namespace {

std::filesystem::path playthroughDir() {
    return std::filesystem::path(RAILSITE_SOURCE_CONTENT).parent_path() / "tests" / "playthroughs";
}

std::vector<std::filesystem::path> playthroughs() {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(playthroughDir(), ec))
        if (e.path().extension() == ".scn") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

// Plays the files as `railsite sim --quiet` would, its printing left out of the timing.
void play(benchmark::State& state, const std::vector<std::filesystem::path>& files) {
    railsite::SimOptions sim;
    sim.contentDir = railsite::findContentDir(std::nullopt);
    sim.scenarios = files;
    sim.quiet = true;
    for (auto _ : state) {
        std::ostringstream sink;
        std::streambuf* out = std::cout.rdbuf(sink.rdbuf());
        const int status = railsite::runScenarios(sim);
        std::cout.rdbuf(out);
        if (status != 0) {
            state.SkipWithError(("a playthrough did not pass: " + sink.str()).c_str());
            break;
        }
    }
    state.counters["files"] = static_cast<double>(files.size());
}

const bool registered = [] {
    const auto files = playthroughs();
    for (const auto& f : files)
        benchmark::RegisterBenchmark(("Playthrough/" + f.stem().string()).c_str(),
                                     [f](benchmark::State& s) { play(s, {f}); })
            ->Unit(benchmark::kMillisecond);
    if (!files.empty())
        benchmark::RegisterBenchmark("Playthrough/all", [files](benchmark::State& s) { play(s, files); })
            ->Unit(benchmark::kMillisecond);
    return true;
}();

}  // namespace

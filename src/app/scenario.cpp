// `railsite sim`: reads each scenario file, plays it in a fresh save folder and counts the files
// that passed and failed.
#include "app/scenario.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>

#include "app/scenario_run.hpp"
#include "app/scenario_script.hpp"
#include "engine/content.hpp"

namespace railsite {

namespace {

// A new, private folder for one file's save data, removed with everything in it afterwards.
// Made by mkdtemp, so no other user of the temporary folder can have put anything there.
class SaveFolder {
public:
    SaveFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "railsite-sim-XXXXXX").string();
        if (::mkdtemp(pattern.data())) path_ = pattern;
        else error_ = std::strerror(errno);
    }
    ~SaveFolder() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    SaveFolder(const SaveFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }
    const std::string& error() const { return error_; }

private:
    std::filesystem::path path_;
    std::string error_;
};

}  // namespace

namespace {

// Reads, checks and plays one file; prints why it could not be played.
Outcome playFile(const rs::ContentLoader& loader, const std::vector<rs::SceneEntry>& scenes,
                 const std::filesystem::path& file, ScenarioOutput& out, ScenarioHost host) {
    const std::string name = file.string();
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    if (in) text << in.rdbuf();
    if (!in || std::filesystem::is_directory(file)) {
        out.problem(name + ": cannot be read" + (std::filesystem::exists(file) ? "" : " (no such file)"));
        return Outcome::Broken;
    }
    const ParsedScenario parsed = parseScenario(text.str());
    if (!parsed.errors.empty()) {
        for (auto& e : parsed.errors) out.problem(name + ":" + std::to_string(e.line) + ": " + e.message);
        return Outcome::Broken;
    }
    SaveFolder save;
    if (save.path().empty()) {
        out.problem(name + ": no temporary save folder could be made (" + save.error() + ")");
        return Outcome::Broken;
    }
    out.note("== " + name);
    Outcome outcome = Outcome::Broken;
    {
        ScenarioRun run(loader, scenes, save.path(), name, out, std::move(host));
        outcome = run.play(parsed.steps);
    }
    if (outcome == Outcome::Passed) out.note("PASS " + name);
    return outcome;
}

// The content's build list, or nothing (the problem printed).
std::optional<std::vector<rs::SceneEntry>> buildList(const rs::ContentLoader& loader,
                                                     const std::filesystem::path& contentDir, ScenarioOutput& out) {
    try {
        return loader.buildList();
    } catch (const rs::ContentError& e) {
        out.problem("railsite sim: content folder " + contentDir.string() + ": " + e.what());
        return std::nullopt;
    }
}

}  // namespace

int runScenarios(const SimOptions& options) {
    ScenarioOutput out(std::cout, options.quiet);
    int passed = 0, failed = 0;
    bool malformed = false;

    rs::ContentLoader loader(options.contentDir);
    const auto scenes = buildList(loader, options.contentDir, out);
    if (!scenes) {
        out.closing(0, static_cast<int>(options.scenarios.size()));
        return 2;
    }
    for (const auto& file : options.scenarios) {
        const Outcome outcome = playFile(loader, *scenes, file, out, {});
        if (outcome == Outcome::Passed) {
            ++passed;
        } else {
            ++failed;
            malformed = malformed || outcome == Outcome::Broken;
        }
    }
    out.closing(passed, failed);
    return malformed ? 2 : failed > 0 ? 1 : 0;
}

int runScenarioIn(const std::filesystem::path& contentDir, const std::filesystem::path& file, ScenarioHost host) {
    ScenarioOutput out(std::cout, false);
    rs::ContentLoader loader(contentDir);
    const auto scenes = buildList(loader, contentDir, out);
    if (!scenes) {
        out.closing(0, 1);
        return 2;
    }
    const Outcome outcome = playFile(loader, *scenes, file, out, std::move(host));
    out.closing(outcome == Outcome::Passed, outcome != Outcome::Passed);
    return outcome == Outcome::Passed ? 0 : outcome == Outcome::Failed ? 1 : 2;
}

}  // namespace railsite

// A small application for engine and script tests: a fresh save folder, scenes built in code
// or from JSON text, and helpers to play frames.
#pragma once

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/class_value.hpp"
#include "engine/content.hpp"
#include "engine/engine.hpp"

namespace rstest {

/// A folder under the system's temporary folder, removed again at the end of the test.
class TempDir {
public:
    // The process id alone does not tell runs apart: every program under node has the same
    // one, so test runs side by side would share (and remove) each other's folders.
    TempDir() {
        static int counter = 0;
        static const unsigned run = std::random_device{}();
        path_ = std::filesystem::temp_directory_path() /
                ("railsite-test-" + std::to_string(::getpid()) + "-" + std::to_string(run) + "-" +
                 std::to_string(++counter));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }
    /// Writes a file below the folder (creating folders) and returns its path.
    std::filesystem::path write(const std::string& rel, const std::string& text) const {
        const auto p = path_ / rel;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p) << text;
        return p;
    }

private:
    std::filesystem::path path_;
};

/// An engine whose scenes are built by test code. Class-wide values start fresh.
class TestApp {
public:
    using Build = std::function<void(rs::Scene&)>;

    /// One scene per builder, named "Scene0", "Scene1", ... unless names are given.
    explicit TestApp(std::vector<Build> builders, std::vector<std::string> names = {})
        : builders_(std::move(builders)) {
        rs::ClassValues::resetAll();
        std::vector<rs::SceneEntry> entries;
        for (std::size_t i = 0; i < builders_.size(); ++i)
            entries.push_back({i < names.size() ? names[i] : "Scene" + std::to_string(i), ""});
        engine_ = std::make_unique<rs::Engine>(
            rs::Engine::Options{entries,
                                [this](rs::Engine& e, const rs::SceneEntry& entry, int index) {
                                    auto s = std::make_unique<rs::Scene>(e, entry.name, index);
                                    builders_[static_cast<std::size_t>(index)](*s);
                                    return s;
                                },
                                dir_.path() / "save", false});
    }

    /// An engine over a content folder written from JSON texts: {relative path, text}.
    static std::unique_ptr<TestApp> fromContent(std::vector<std::pair<std::string, std::string>> files) {
        auto app = std::unique_ptr<TestApp>(new TestApp());
        for (auto& [rel, text] : files) app->dir_.write("content/" + rel, text);
        rs::ContentLoader loader(app->dir_.path() / "content");
        app->engine_ = std::make_unique<rs::Engine>(
            rs::Engine::Options{loader.buildList(), loader.builder(), app->dir_.path() / "save", false});
        return app;
    }

    rs::Engine& engine() { return *engine_; }
    rs::Scene& scene() { return *engine_->scene(); }
    rs::Scene& load(int index = 0) {
        engine_->loadSceneNow(index);
        return scene();
    }
    /// Plays frames of `step` seconds until `seconds` have passed (rounded up to whole frames).
    void run(double seconds, float step = 0.02f) {
        const long frames = static_cast<long>(std::ceil(seconds / step - 1e-4));
        for (long i = 0; i < frames; ++i) engine_->frame(step);
    }
    void frames(int n, float step = 0.02f) {
        for (int i = 0; i < n; ++i) engine_->frame(step);
    }
    const TempDir& dir() const { return dir_; }
    /// Texts of the trace entries of one kind ("console", "fault", "event", ...), in order.
    std::vector<std::string> traced(const std::string& kind) const {
        std::vector<std::string> out;
        for (auto& e : engine_->trace().entries())
            if (e.kind == kind) out.push_back(e.text);
        return out;
    }

private:
    TestApp() { rs::ClassValues::resetAll(); }
    TempDir dir_;
    std::vector<Build> builders_;
    std::unique_ptr<rs::Engine> engine_;
};

}  // namespace rstest

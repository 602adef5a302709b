// Scene content as data: the build list, scene files, included object lists and prefabs.
// The format is described in docs/content-format.md.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.hpp"

namespace rs {

/// Deepest nesting of lists and objects inside one another that a content file may have.
inline constexpr int kMaxJsonDepth = 64;
/// Deepest nesting of scene objects (children of children...), across includes and prefabs.
inline constexpr int kMaxObjectDepth = 32;

/// A content fault found while loading: which file, object, component and field.
struct ContentIssue {
    std::string file;
    std::string object;
    std::string component;
    std::string field;
    std::string message;
    /// One line: "file: object 'A/B', GameManager.Levels: message".
    std::string text() const;
};

class ContentLoader {
public:
    explicit ContentLoader(std::filesystem::path contentDir);

    /// The scenes of the build, from scenes.json; throws ContentError when it is malformed.
    std::vector<SceneEntry> buildList() const;
    /// Builds a scene; faults in fields go to `issues`, a malformed file throws ContentError.
    std::unique_ptr<Scene> build(Engine& engine, const SceneEntry& entry, int buildIndex,
                                 std::vector<ContentIssue>& issues) const;
    /// A SceneBuilder for the engine that writes each issue to stderr as one line.
    SceneBuilder builder() const;

    const std::filesystem::path& dir() const { return dir_; }

    /// From now on keeps each file as parsed for later builds, as long as the file keeps its
    /// size and time of change: for a program that builds the same scenes over and over. Copies
    /// of this loader made afterwards share what it keeps (one thread only).
    void keepParsedFiles();

private:
    std::filesystem::path dir_;
    std::shared_ptr<struct ParsedFiles> parsed_;
};

}  // namespace rs

// Fuzzes the scene loader over a scene and the files it may include. The input is split at
// each line "----": the first part is the scene file, the next ones are "a.json", "b.json",
// ... and also the prefabs "prefabs/a.json", ... so includes and prefabs reach them. Any
// input gives a scene with its issues or one ContentError, never a crash.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/content.hpp"
#include "engine/engine.hpp"
#include "content_files.hpp"

namespace {

struct Folder {
    std::filesystem::path dir;
    std::unique_ptr<rs::ContentLoader> loader;
    std::unique_ptr<rs::Engine> engine;
    Folder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "railsite-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        dir = pattern;
        std::filesystem::create_directories(dir / "content/prefabs");
        loader = std::make_unique<rs::ContentLoader>(dir / "content");
        engine = std::make_unique<rs::Engine>(
            rs::Engine::Options{{{"S", "s.json"}}, loader->builder(), dir / "save", false});
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Folder folder;
    fuzzing::writeParts(folder.dir / "content", "s.json", std::string(reinterpret_cast<const char*>(data), size));
    std::vector<rs::ContentIssue> issues;
    try {
        auto scene = folder.loader->build(*folder.engine, {"S", "s.json"}, 0, issues);
        for (auto& i : issues) (void)i.text();
    } catch (const rs::ContentError&) {
    }
    return 0;
}

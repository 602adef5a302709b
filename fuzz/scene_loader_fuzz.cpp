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

namespace {

std::vector<std::string> parts(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t cut = text.find("\n----\n", start);
        out.push_back(text.substr(start, cut == std::string::npos ? std::string::npos : cut - start));
        if (cut == std::string::npos || out.size() == 8) break;
        start = cut + 6;
    }
    return out;
}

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

void write(const std::filesystem::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Folder folder;
    const auto files = parts(std::string(reinterpret_cast<const char*>(data), size));
    const auto content = folder.dir / "content";
    write(content / "s.json", files[0]);
    for (std::size_t i = 1; i < 8; ++i) {
        const std::string name = std::string(1, static_cast<char>('a' + i - 1)) + ".json";
        if (i < files.size()) {
            write(content / name, files[i]);
            write(content / "prefabs" / name, files[i]);
        } else {
            std::filesystem::remove(content / name);
            std::filesystem::remove(content / "prefabs" / name);
        }
    }
    std::vector<rs::ContentIssue> issues;
    try {
        auto scene = folder.loader->build(*folder.engine, {"S", "s.json"}, 0, issues);
        for (auto& i : issues) (void)i.text();
    } catch (const rs::ContentError&) {
    }
    return 0;
}

// The input of the content fuzz targets as files: split at each line "----", the first part
// is the folder's first file, the next ones "a.json", "b.json", ... (at most seven), each also
// written as the prefab of that name, so that includes and prefabs reach them.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fuzzing {

inline std::vector<std::string> splitParts(const std::string& text) {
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

inline void writeFile(const std::filesystem::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << text;
}

/// Writes the input's parts into `dir` (which holds a prefabs/ folder): the first part as
/// `first`, the rest as a.json, b.json, ...; files of a longer earlier input are removed.
inline void writeParts(const std::filesystem::path& dir, const std::string& first, const std::string& input) {
    const auto files = splitParts(input);
    writeFile(dir / first, files[0]);
    for (std::size_t i = 1; i < 8; ++i) {
        const std::string name = std::string(1, static_cast<char>('a' + i - 1)) + ".json";
        if (i < files.size()) {
            writeFile(dir / name, files[i]);
            writeFile(dir / "prefabs" / name, files[i]);
        } else {
            std::filesystem::remove(dir / name);
            std::filesystem::remove(dir / "prefabs" / name);
        }
    }
}

}  // namespace fuzzing

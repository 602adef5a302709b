// Fuzzes `railsite check` over a whole content folder. The input is split at each line
// "----": the first part is scenes.json, the next ones the files "a.json", "b.json", ... (and
// the prefabs of those names). Any folder gives its list of faults, never a crash.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/cli.hpp"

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

const std::filesystem::path& folder() {
    static const std::filesystem::path dir = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "railsite-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        std::filesystem::create_directories(std::filesystem::path(pattern) / "prefabs");
        return std::filesystem::path(pattern);
    }();
    return dir;
}

void write(const std::filesystem::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto files = parts(std::string(reinterpret_cast<const char*>(data), size));
    write(folder() / "scenes.json", files[0]);
    for (std::size_t i = 1; i < 8; ++i) {
        const std::string name = std::string(1, static_cast<char>('a' + i - 1)) + ".json";
        if (i < files.size()) {
            write(folder() / name, files[i]);
            write(folder() / "prefabs" / name, files[i]);
        } else {
            std::filesystem::remove(folder() / name);
            std::filesystem::remove(folder() / "prefabs" / name);
        }
    }
    railsite::runCheck(folder());
    return 0;
}

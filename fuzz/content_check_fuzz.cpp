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
#include "content_files.hpp"

namespace {

const std::filesystem::path& folder() {
    static const std::filesystem::path dir = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "railsite-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        std::filesystem::create_directories(std::filesystem::path(pattern) / "prefabs");
        return std::filesystem::path(pattern);
    }();
    return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::writeParts(folder(), "scenes.json", std::string(reinterpret_cast<const char*>(data), size));
    railsite::runCheck(folder());
    return 0;
}

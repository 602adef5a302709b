// Fuzzes the files of the save folder read at start: settings.json and window.json. Any
// bytes give the settings or one message and the defaults.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "desktop/window_settings.hpp"
#include "engine/services.hpp"

namespace {
const std::filesystem::path& folder() {
    static const std::filesystem::path dir = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "railsite-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        return std::filesystem::path(pattern);
    }();
    return dir;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto file = folder() / "settings.json";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    rs::Settings settings;
    settings.loadFile(file);

    // window.json: a damaged file is moved aside, so write it afresh and clear up after.
    const auto window = folder() / "window.json";
    std::filesystem::copy_file(file, window, std::filesystem::copy_options::overwrite_existing);
    std::string problem;
    bool mayReplace = true;
    railsite::desktop::loadWindowSettings(window, problem, &mayReplace);
    for (auto& e : std::filesystem::directory_iterator(folder()))
        if (e.path().filename() != "settings.json") std::filesystem::remove(e.path());
    return 0;
}

// Content and save folder lookup, and the content checker.
#include "app/cli.hpp"

#include <SDL.h>
#include <unistd.h>

#include <cstdlib>
#include <cstdio>
#include <iostream>

#include "engine/class_value.hpp"
#include "engine/content.hpp"

namespace railsite {

// Sources are tried in order and the first answer wins. The option and the environment variable
// are returned as given, with no look at the disk, so a wrong folder shows up only when its
// content is read.
std::filesystem::path findContentDir(const std::optional<std::string>& option) {
    if (option) return *option;
    if (const char* env = std::getenv("RAILSITE_CONTENT")) return env;
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        // A program at /opt/r/bin/railsite tries /opt/r/bin/content, /opt/r/content and
        // /opt/r/share/railsite/content. A folder counts only if it holds scenes.json, and the
        // returned path has its ".." resolved.
        for (auto dir : {exe.parent_path() / "content", exe.parent_path() / "../content",
                         exe.parent_path() / "../share/railsite/content"})
            if (std::filesystem::exists(dir / "scenes.json")) return std::filesystem::weakly_canonical(dir);
    }
    return RAILSITE_SOURCE_CONTENT;
}

std::filesystem::path findSaveDir(const std::optional<std::string>& option) {
    if (option) return *option;
    if (const char* env = std::getenv("RAILSITE_SAVE_DIR")) return env;
    // SDL creates the folder if needed and hands over a string that the caller must release, so it
    // is copied into a path before SDL_free.
    if (char* pref = SDL_GetPrefPath("railsite", "railsite")) {
        std::filesystem::path p = pref;
        SDL_free(pref);
        return p;
    }
    return std::filesystem::temp_directory_path() / "railsite";
}

// Collected issues and a scene that throws both count as faults: three issues and one thrown scene
// report 4. An unreadable scene list ends the check at once, as there is nothing to build.
int runCheck(const std::filesystem::path& contentDir) {
    rs::ContentLoader loader(contentDir);
    std::vector<rs::ContentIssue> issues;
    std::vector<rs::SceneEntry> scenes;
    try {
        scenes = loader.buildList();
    } catch (const rs::ContentError& e) {
        std::cerr << "railsite check: " << (contentDir / "").string() << e.what() << "\n";
        return 1;
    }
    // A private scratch folder for the engine's save files; nothing in it is kept.
    std::string pattern = (std::filesystem::temp_directory_path() / "railsite-check-XXXXXX").string();
    // mkdtemp replaces the X's inside the string itself, so the folder's real name can be read
    // from it only after this call.
    if (!::mkdtemp(pattern.data())) {
        std::cerr << "railsite check: cannot create a scratch folder in " << std::filesystem::temp_directory_path() << "\n";
        return 1;
    }
    const std::filesystem::path scratch = pattern;
    int broken = 0;
    {
        // The engine lives in its own block so that it is destroyed before its save folder is
        // removed.
        rs::Engine engine(rs::Engine::Options{scenes, loader.builder(), scratch, false});
        for (std::size_t i = 0; i < scenes.size(); ++i) {
            try {
                auto scene = loader.build(engine, scenes[i], static_cast<int>(i), issues);
            } catch (const rs::ContentError& e) {
                std::cerr << e.what() << "\n";
                ++broken;
            }
        }
    }
    std::error_code ec;
    std::filesystem::remove_all(scratch, ec);
    for (auto& i : issues) std::cerr << i.text() << "\n";
    const std::size_t faults = issues.size() + static_cast<std::size_t>(broken);
    if (faults == 0) {
        std::cout << "railsite check: " << scenes.size() << " scenes, no content faults\n";
        return 0;
    }
    std::cout << "railsite check: " << faults << " content fault" << (faults == 1 ? "" : "s") << "\n";
    return 1;
}

}  // namespace railsite

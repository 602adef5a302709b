// window.json: what a damaged file gives, and that a saved window comes back.
#include "desktop/window_settings.hpp"

#include <gtest/gtest.h>

#include "app/play.hpp"
#include "support/test_app.hpp"

using railsite::desktop::loadWindowSettings;
using railsite::desktop::saveWindowSettings;
using railsite::desktop::WindowSettings;

TEST(WindowSettings, MissingFileGivesTheDefaultsQuietly) {
    rstest::TempDir dir;
    // Starts non-empty so that the check below shows the load clears an old message, rather than
    // merely leaving the string alone.
    std::string problem = "stale";
    EXPECT_EQ(loadWindowSettings(dir.path() / "window.json", problem), WindowSettings{});
    EXPECT_EQ(problem, "");
}

TEST(WindowSettings, SavedWindowComesBack) {
    rstest::TempDir dir;
    const WindowSettings saved{1600, 900, true, "low", "auto"};
    // Nothing has made the folder "sub" yet, so the save must create it. An empty return means
    // success, and ASSERT stops here because the load below needs the file.
    ASSERT_EQ(saveWindowSettings(dir.path() / "sub" / "window.json", saved), "");
    std::string problem;
    EXPECT_EQ(loadWindowSettings(dir.path() / "sub" / "window.json", problem), saved);
    EXPECT_EQ(problem, "");
    // The side file with the ".new" ending must not remain once a save has succeeded.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "sub" / "window.json.new"));
}

TEST(WindowSettings, PinnedPictureScaleComesBack) {
    const struct {
        const char* kept;
        // Empty for both "auto" and "", since neither pins a scale.
        std::optional<float> pinned;
    } cases[] = {{"0.7", 0.7f}, {"1", 1.0f}, {"0.25", 0.25f}, {"auto", std::nullopt}, {"", std::nullopt}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kept);
        rstest::TempDir dir;
        WindowSettings saved;
        saved.pictureScale = c.kept;
        ASSERT_EQ(saveWindowSettings(dir.path() / "window.json", saved), "");
        std::string problem;
        const WindowSettings loaded = loadWindowSettings(dir.path() / "window.json", problem);
        EXPECT_EQ(problem, "");
        // Compared without a tolerance: "0.7" must come back as exactly the float 0.7f after
        // passing through the file.
        EXPECT_EQ(railsite::pinnedPictureScale(loaded.pictureScale), c.pinned);
        // The pinned value cannot tell "auto" from "", so this checks that an unset scale stays
        // unset and "auto" is not lost on the way.
        EXPECT_EQ(loaded.pictureScale.empty(), std::string(c.kept).empty());
    }
}

TEST(WindowSettings, MissingKeysKeepTheirDefaults) {
    rstest::TempDir dir;
    std::string problem;
    const auto s = loadWindowSettings(dir.write("window.json", R"({"width": 800, "extra": "ignored"})"), problem);
    // Only the width comes from the file, and the unknown key causes no message. The outer
    // parentheses keep the macro from splitting its arguments at the commas in the braces.
    EXPECT_EQ(s, (WindowSettings{800, 720, false, "", ""}));
    EXPECT_EQ(problem, "");
}

TEST(WindowSettings, DamagedFileGivesTheDefaultsAndOneMessageNamingIt) {
    const struct {
        const char* text;
        const char* says;
    } cases[] = {
        {"{\"width\": 1600, \"height\": ", "not valid JSON"},
        {"", "not valid JSON"},
        {"[1600, 900]", "JSON object"},
        {R"({"width": "1600"})", "'width'"},
        {R"({"width": 1600.5})", "'width'"},
        {R"({"height": 10})", "'height'"},
        {R"({"height": 99999999999})", "'height'"},
        {R"({"fullscreen": "yes"})", "'fullscreen'"},
        {R"({"graphics": "ultra"})", "'graphics'"},
        {R"({"graphics": 1})", "'graphics'"},
        {R"({"scale": 0.1})", "'scale'"},
        {R"({"scale": 1.5})", "'scale'"},
        {R"({"scale": "0.7"})", "'scale'"},
        {R"({"scale": "full"})", "'scale'"},
        {R"({"scale": true})", "'scale'"},
        {R"({"width": 1e400})", "not valid JSON"},  // found by fuzzing: aborted the window
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // A fresh folder for each case, so that the count of files below sees only what this load
        // left behind.
        rstest::TempDir dir;
        const auto file = dir.write("window.json", c.text);
        std::string problem;
        // One bad value discards the whole file: the result must equal the defaults in every
        // field.
        EXPECT_EQ(loadWindowSettings(file, problem), WindowSettings{});
        EXPECT_NE(problem.find(file.string()), std::string::npos) << problem;
        EXPECT_NE(problem.find(c.says), std::string::npos) << problem;
        EXPECT_EQ(problem.find('\n'), std::string::npos) << "one line";
        // The damaged file is kept aside, so that saving the window later loses nothing of it.
        EXPECT_FALSE(std::filesystem::exists(file));
        std::vector<std::filesystem::path> kept;
        for (auto& e : std::filesystem::directory_iterator(dir.path())) kept.push_back(e.path());
        // Must be an ASSERT, as kept[0] is read next and would not exist in an empty folder.
        ASSERT_EQ(kept.size(), 1u);
        // rfind from position 0 can match only at the start, so this tests for the prefix and
        // leaves the rest of the name open.
        EXPECT_EQ(kept[0].filename().string().rfind("window.json.damaged-", 0), 0u) << kept[0];
        EXPECT_NE(problem.find(kept[0].string()), std::string::npos) << problem;
    }
}

TEST(WindowSettings, AFileThatCannotBeReadGivesTheDefaultsAndIsNotReplaced) {
    rstest::TempDir dir;
    const auto file = dir.path() / "window.json";
    std::filesystem::create_directories(file / "inside");  // a folder where the file should be
    std::string problem;
    // Starts true so that the false expected below can only have been set by the load.
    bool mayReplace = true;
    EXPECT_EQ(loadWindowSettings(file, problem, &mayReplace), WindowSettings{});
    EXPECT_NE(problem.find(file.string() + ": cannot be read"), std::string::npos) << problem;
    EXPECT_FALSE(mayReplace);
    // The folder and its content stay in place, unlike a damaged file, which is moved aside.
    EXPECT_TRUE(std::filesystem::exists(file / "inside"));
}

TEST(WindowSettings, UnwritableFolderIsReportedNotIgnored) {
    rstest::TempDir dir;
    // A plain file stands where the parent folder would have to be, so the save fails whatever the
    // user's permissions are.
    const auto blocker = dir.write("not-a-folder", "x");
    const std::string problem = saveWindowSettings(blocker / "window.json", WindowSettings{});
    EXPECT_NE(problem.find("cannot"), std::string::npos) << problem;
}

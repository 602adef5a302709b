// `railsite --screenshot` run as the real program, without a display: the pictures show the
// scene (not a blank frame), the same run gives the same picture, and bad options are refused.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb_image.h>
#pragma GCC diagnostic pop

#include <nlohmann/json.hpp>

#include "core/game.hpp"
#include "engine/ui.hpp"
#include "engine/store.hpp"
#include "support/program_command.hpp"
#include "support/test_app.hpp"

extern char** environ;

namespace {

const std::string kFixture = RAILSITE_DESKTOP_TEST_DATA "/content";
const std::string kShipped = RAILSITE_SOURCE_CONTENT;

struct Outcome {
    int status = -1;
    std::string errors;
};

// Runs the program with these arguments, headless, and waits for it.
Outcome runRailsite(const std::vector<std::string>& args, const rstest::TempDir& dir) {
    std::vector<std::string> argv = rstest::programCommand(RAILSITE_BINARY);
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> cargv;
    for (auto& a : argv) cargv.push_back(a.data());
    cargv.push_back(nullptr);

    std::vector<std::string> env{"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy"};
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (entry.rfind("SDL_VIDEODRIVER=", 0) != 0 && entry.rfind("SDL_AUDIODRIVER=", 0) != 0) env.push_back(entry);
    }
    std::vector<char*> cenv;
    for (auto& e : env) cenv.push_back(e.data());
    cenv.push_back(nullptr);

    const auto errFile = dir.path() / "stderr.txt";
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    Outcome run;
    pid_t pid = 0;
    if (posix_spawn(&pid, cargv[0], &files, nullptr, cargv.data(), cenv.data()) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&files);
    std::ifstream in(errFile);
    std::stringstream text;
    text << in.rdbuf();
    run.errors = text.str();
    return run;
}

struct Png {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    explicit Png(const std::filesystem::path& file) {
        int channels = 0;
        unsigned char* data = stbi_load(file.c_str(), &width, &height, &channels, 3);
        if (data) rgb.assign(data, data + static_cast<std::size_t>(width) * height * 3);
        stbi_image_free(data);
    }
    glm::ivec3 at(int x, int y) const {
        const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
        return {rgb[i], rgb[i + 1], rgb[i + 2]};
    }
    std::size_t distinctColours() const {
        std::map<int, int> seen;
        for (std::size_t i = 0; i < rgb.size(); i += 3) ++seen[rgb[i] << 16 | rgb[i + 1] << 8 | rgb[i + 2]];
        return seen.size();
    }
    // Share of the picture taken by its most common colour.
    double largestShare() const {
        std::map<int, int> seen;
        int most = 0;
        for (std::size_t i = 0; i < rgb.size(); i += 3)
            most = std::max(most, ++seen[rgb[i] << 16 | rgb[i + 1] << 8 | rgb[i + 2]]);
        return static_cast<double>(most) / (static_cast<double>(rgb.size()) / 3);
    }
    template <class F>
    int count(int x0, int x1, F&& is) const {
        int n = 0;
        for (int y = 0; y < height; ++y)
            for (int x = x0; x < x1; ++x) n += is(at(x, y)) ? 1 : 0;
        return n;
    }
};

bool red(glm::ivec3 c) { return c.r > 90 && c.g < c.r / 3 && c.b < c.r / 3; }
bool blue(glm::ivec3 c) { return c.b > 90 && c.r < c.b / 3 && c.g < c.b / 2; }

// The picture of a run that must succeed.
Png shoot(const rstest::TempDir& dir, std::vector<std::string> args, const std::string& name = "shot.png") {
    const auto file = dir.path() / name;
    args.insert(args.end(), {"--save-dir", (dir.path() / "save").string(), "--screenshot", file.string()});
    const Outcome run = runRailsite(args, dir);
    EXPECT_EQ(run.status, 0) << run.errors;
    Png png(file);
    EXPECT_EQ(png.width, 1280);
    EXPECT_EQ(png.height, 720);
    return png;
}

}  // namespace

TEST(Screenshot, TheShippedMenuAndALevelShowTheirScenes) {
    const struct {
        const char* what;
        std::vector<std::string> args;
    } cases[] = {
        {"menu", {"--content", kShipped, "--scene", "MainMenu", "--after", "1"}},
        {"level", {"--content", kShipped, "--scene", "GamePlay", "--level", "1", "--after", "1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        rstest::TempDir dir;
        const Png png = shoot(dir, c.args);
        if (png.rgb.empty()) continue;
        EXPECT_GT(png.distinctColours(), 100u) << "a blank or flat frame";
        EXPECT_LT(png.largestShare(), 0.8);
    }
}

TEST(Screenshot, TheGameplaySceneOnAFreshSaveFolderOpensTheFirstLevelWithoutFaults) {
    rstest::TempDir dir;
    const auto save = dir.path() / "fresh";
    const Outcome run = runRailsite({"--content", kShipped, "--save-dir", save.string(), "--scene", "GamePlay",
                                     "--screenshot", (dir.path() / "x.png").string(), "--after", "0.5"},
                                    dir);
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.errors.find("content fault"), std::string::npos) << run.errors;
    rs::ProgressStore store(save / "progress.db");
    EXPECT_EQ(store.getInt(railsite::keys::kLevelNo, 0), 1);
}

TEST(Screenshot, WidgetsAreDrawnWhereTheLayoutPutsThem) {
    rstest::TempDir dir;
    const Png png = shoot(dir, {"--content", kFixture, "--level", "7", "--after", "1.5"});
    ASSERT_FALSE(png.rgb.empty());
    EXPECT_GT(png.distinctColours(), 100u);

    const glm::ivec3 start = png.at(480, 302), locked = png.at(480, 417);
    EXPECT_GT(start.g, start.r + 60) << "the START button is green";
    EXPECT_LT(std::abs(locked.r - locked.g), 40) << "the LOCKED button is greyed out";

    // The loading bar (800 wide, from x = 240) has filled half-way in 1.5 s of its 3.
    const glm::ivec3 filled = png.at(240 + 200, 648), empty = png.at(240 + 600, 648);
    EXPECT_GT(filled.r, 200);
    EXPECT_GT(filled.r, empty.r + 80);

    // --level stored the level to play before the game started.
    rs::ProgressStore store(dir.path() / "save" / "progress.db");
    EXPECT_EQ(store.getInt(railsite::keys::kLevelNo, 0), 7);
}

TEST(Screenshot, LevelOpensTheLevelAndTheDebugConsoleReachesStderrOnlyWhenAsked) {
    for (const bool verbose : {false, true}) {
        SCOPED_TRACE(verbose ? "--verbose" : "quiet");
        rstest::TempDir dir;
        const auto file = dir.path() / "shot.png";
        std::vector<std::string> args{"--content",  kShipped, "--level", "4", "--after", "0.5", "--save-dir",
                                      (dir.path() / "save").string(), "--screenshot", file.string()};
        if (verbose) args.push_back("--verbose");
        const Outcome run = runRailsite(args, dir);
        EXPECT_EQ(run.status, 0) << run.errors;
        if (!verbose) {
            EXPECT_EQ(run.errors, "");
            continue;
        }
        // The gameplay scene's panel controller writes its line on every frame: the level is
        // open at once, and the line is written once with the count of its repeats.
        EXPECT_EQ(run.errors.rfind("Time: 1\n  (the line above came ", 0), 0u) << run.errors;
        EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 2) << run.errors;
    }
}

TEST(Screenshot, TheWorldIsSeenThroughTheHighestCameraWithPlusXOnTheRight) {
    rstest::TempDir dir;
    const Png png = shoot(dir, {"--content", kFixture, "--scene", "Yard", "--after", "0.5", "--graphics", "low"});
    ASSERT_FALSE(png.rgb.empty());
    const int half = png.width / 2;
    EXPECT_GT(png.count(0, half, red), 2000) << "the red box stands at -X: on the left";
    EXPECT_LT(png.count(half, png.width, red), 50);
    EXPECT_GT(png.count(half, png.width, blue), 2000) << "the blue ball stands at +X: on the right";
    EXPECT_LT(png.count(0, half, blue), 50);
    EXPECT_EQ(png.count(0, png.width, [](glm::ivec3 c) { return c.g > 80 && c.r < 20 && c.b < 20; }), 0)
        << "the hidden green box is not drawn";
    EXPECT_EQ(png.count(0, png.width, [](glm::ivec3 c) { return c.r > 80 && c.b > 80 && c.g < 20; }), 0)
        << "the switched-off magenta box is not drawn";
    const glm::ivec3 sky = png.at(640, 5);
    EXPECT_EQ(sky, glm::ivec3(153, 204, 255)) << "the higher camera's background, not the other's black";
}

TEST(Screenshot, TheSameRunGivesTheSamePicture) {
    rstest::TempDir dir;
    const std::vector<std::string> args{"--content", kFixture, "--scene", "Yard", "--after", "0.3"};
    const Png a = shoot(dir, args, "a.png");
    const Png b = shoot(dir, args, "b.png");
    ASSERT_FALSE(a.rgb.empty());
    EXPECT_TRUE(a.rgb == b.rgb);
}

TEST(Screenshot, BadOptionsAreRefusedWithOneLineAndNoPicture) {
    const struct {
        std::vector<std::string> args;
        std::vector<std::string> says;
    } cases[] = {
        {{"--scene", "Nowhere"}, {"'Nowhere'", "Menu, Yard"}},
        {{"--level", "0"}, {"'--level'"}},
        {{"--level", "-3"}, {"'--level'"}},
        {{"--level", "12"}, {"'--level'", "1 to 11"}},
        {{"--scenario", "x.scn", "--scene", "Yard"}, {"'--scene'", "'--scenario'"}},
        {{"--record", "x.scn"}, {"'--record'", "'--screenshot'"}},
        {{"--scale", "0.1"}, {"'--scale'", "0.25 to 1"}},
        {{"--scale", "full"}, {"'--scale'", "'auto'"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        rstest::TempDir dir;
        std::vector<std::string> args{"--content",         kFixture,       "--save-dir",
                                      dir.path().string(), "--screenshot", (dir.path() / "x.png").string()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Outcome run = runRailsite(args, dir);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << run.errors;
        for (const auto& word : c.says) EXPECT_NE(run.errors.find(word), std::string::npos) << run.errors;
        EXPECT_FALSE(std::filesystem::exists(dir.path() / "x.png"));
    }
}

TEST(Screenshot, AScenarioPlaysInTheWindowAndThePictureShowsItsEnd) {
    rstest::TempDir dir;
    // The scenario changes what is seen: the red box goes, the hidden green one shows.
    const auto file = dir.write("end.scn", "load Yard\nrun 0.2\nhide RedBox\nshow Hidden\nexpect hidden RedBox\n");
    const Png png = shoot(dir, {"--content", kFixture, "--scenario", file.string()});
    ASSERT_FALSE(png.rgb.empty());
    EXPECT_LT(png.count(0, png.width, red), 50) << "the red box was hidden by the scenario";
    EXPECT_GT(png.count(0, png.width, [](glm::ivec3 c) { return c.g > 80 && c.r < 20 && c.b < 20; }), 2000)
        << "the box the scenario showed is drawn";

    // A failing scenario still leaves its picture, and the exit status says it failed.
    const auto failing = dir.write("fail.scn", "load Yard\nexpect hidden BlueBall\n");
    const auto shot = dir.path() / "fail.png";
    const Outcome run = runRailsite({"--content", kFixture, "--save-dir", (dir.path() / "save").string(), "--scenario",
                                     failing.string(), "--screenshot", shot.string()},
                                    dir);
    EXPECT_EQ(run.status, 1) << run.errors;
    EXPECT_TRUE(std::filesystem::exists(shot));
}

namespace {

double luminance(glm::ivec3 c) { return 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b; }

// Mean and spread of the luminance over a rectangle of the picture.
std::pair<double, double> luminanceStats(const Png& png, int x0, int y0, int x1, int y1) {
    double sum = 0, squares = 0;
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const double l = luminance(png.at(x, y));
            sum += l;
            squares += l * l;
            ++n;
        }
    const double mean = sum / n;
    return {mean, std::sqrt(std::max(0.0, squares / n - mean * mean))};
}

// Rows of a stretch across an edge, from y0 to y1, that hold a pixel part way between the
// stretch's darkest and brightest: the edge blended rather than a step from one to the other.
int rowsWithABlendedEdge(const Png& png, int x0, int x1, int y0, int y1) {
    int rows = 0;
    for (int y = y0; y < y1; ++y) {
        double lo = 1e9, hi = -1e9;
        for (int x = x0; x < x1; ++x) {
            lo = std::min(lo, luminance(png.at(x, y)));
            hi = std::max(hi, luminance(png.at(x, y)));
        }
        bool between = false;
        for (int x = x0; x < x1; ++x) {
            const double l = luminance(png.at(x, y));
            between = between || (l > lo + 0.15 * (hi - lo) && l < hi - 0.15 * (hi - lo));
        }
        rows += between ? 1 : 0;
    }
    return rows;
}

}  // namespace

// The look fixture: the tower's shadow falls across the ground to its left, the gravel strip
// (front left) is patterned and the plain one beside it is not, the far red wall stands in
// the haze while its near twin keeps its colour, and the tower's edge against the sky is
// smoothed.
TEST(Screenshot, TheHighLookShowsShadowsFogAndSurfaces) {
    rstest::TempDir dir;
    const Png high = shoot(dir, {"--content", kFixture, "--scene", "Look", "--after", "0.1", "--graphics", "high"}, "high.png");
    const Png low = shoot(dir, {"--content", kFixture, "--scene", "Look", "--after", "0.1", "--graphics", "low"}, "low.png");
    ASSERT_FALSE(high.rgb.empty());
    ASSERT_FALSE(low.rgb.empty());

    const double inShadow = luminanceStats(high, 540, 398, 560, 404).first;
    const double open = luminanceStats(high, 540, 450, 560, 470).first;
    EXPECT_LT(inShadow, 0.8 * open) << "the tower's shadow on the ground";
    EXPECT_GT(luminanceStats(low, 540, 398, 560, 404).first, 0.95 * luminanceStats(low, 540, 450, 560, 470).first)
        << "the low look draws no shadows (so the check above sees one)";

    EXPECT_GT(luminanceStats(high, 400, 620, 540, 700).second, 4) << "the gravel strip is patterned";
    EXPECT_LT(luminanceStats(high, 740, 620, 880, 700).second, 2) << "the plain strip is not";
    EXPECT_LT(luminanceStats(low, 400, 620, 540, 700).second, 2) << "the low look draws plain colours";

    const glm::ivec3 near = high.at(300, 450), far = high.at(450, 110);
    EXPECT_GT(near.r - near.g, 60) << "the near wall keeps its red";
    EXPECT_LT(far.r - far.g, (near.r - near.g) / 3) << "the far wall fades into the haze";
    EXPECT_GT(far.b, near.b + 60);

    // The tower's right edge runs down a little slanted across rows 150 to 186.
    EXPECT_GT(rowsWithABlendedEdge(high, 800, 836, 150, 186), 30) << "the high look smooths edges";
    EXPECT_EQ(rowsWithABlendedEdge(low, 800, 836, 150, 186), 0) << "the low look's edges are steps (so the check above sees a blend)";
}

// Under a panel that dims the view this much the high look draws straight into the window,
// without the edge pass: the same scene, shadows, haze and sky, only darker (apart from the
// pixels along edges, which the undimmed picture smooths).
TEST(Screenshot, TheHighLookUnderADimmingPanelIsTheSameSceneDarker) {
    rstest::TempDir dir;
    const auto file = dir.write("dim.scn", "load Look\nshow Dim\nrun 0.1\n");
    const Png dimmed = shoot(dir, {"--content", kFixture, "--graphics", "high", "--scenario", file.string()}, "dim.png");
    const Png full = shoot(dir, {"--content", kFixture, "--scene", "Look", "--after", "0.1", "--graphics", "high"});
    ASSERT_FALSE(dimmed.rgb.empty());
    ASSERT_EQ(dimmed.rgb.size(), full.rgb.size());
    std::size_t off = 0;
    for (std::size_t i = 0; i < full.rgb.size(); ++i)
        off += std::abs(static_cast<double>(dimmed.rgb[i]) - 0.35 * full.rgb[i]) > 3 ? 1 : 0;
    EXPECT_LT(static_cast<double>(off) / static_cast<double>(full.rgb.size()), 0.01) << "share of channels not the picture dimmed";
    EXPECT_LT(luminanceStats(dimmed, 540, 398, 560, 404).first, 0.8 * luminanceStats(dimmed, 540, 450, 560, 470).first)
        << "the tower's shadow";
}

// The shadow map is kept while nothing moves; a solid thing that moves takes its shadow along.
TEST(Screenshot, AMovedThingsShadowMovesWithIt) {
    rstest::TempDir dir;
    const auto file = dir.write("move.scn", "load Look\nrun 0.2\nplace Tower at -2 4 2\nrun 0.2\n");
    const Png moved = shoot(dir, {"--content", kFixture, "--graphics", "high", "--scenario", file.string()});
    ASSERT_FALSE(moved.rgb.empty());
    const double open = luminanceStats(moved, 540, 450, 560, 470).first;
    EXPECT_GT(luminanceStats(moved, 640, 404, 660, 410).first, 0.95 * open) << "where the shadow lay before the move";
    EXPECT_LT(luminanceStats(moved, 190, 384, 210, 389).first, 0.8 * open) << "where the moved tower's shadow falls";
}

// A thing that moves on and on is drawn over the kept map of the things that stand still: the
// near wall's shadow stays, and the tower's follows it from frame to frame.
TEST(Screenshot, AThingMovingEveryFrameKeepsTheStillThingsShadows) {
    rstest::TempDir dir;
    std::string play = "load Look\nrun 0.2\n";
    for (int step = 0; step <= 5; ++step) play += "place Tower at " + std::to_string(-1.0 - 0.2 * step) + " 4 2\nrun 0.02\n";
    const auto file = dir.write("shake.scn", play);
    const Png shaken = shoot(dir, {"--content", kFixture, "--graphics", "high", "--scenario", file.string()});
    ASSERT_FALSE(shaken.rgb.empty());
    const double open = luminanceStats(shaken, 540, 450, 560, 470).first;
    EXPECT_LT(luminanceStats(shaken, 150, 495, 200, 501).first, 0.8 * open) << "the near wall's shadow";
    EXPECT_GT(luminanceStats(shaken, 640, 404, 660, 410).first, 0.95 * open) << "where the tower's shadow lay at first";
    EXPECT_LT(luminanceStats(shaken, 190, 384, 210, 389).first, 0.8 * open) << "where the moved tower's shadow falls";
}

// While nothing moves the picture is kept; a thing hidden meanwhile goes, with its shadow.
TEST(Screenshot, AThingHiddenWhileAllStandsGoesWithItsShadow) {
    rstest::TempDir dir;
    const auto file = dir.write("hide.scn", "load Look\nrun 0.2\nhide NearWall\nrun 0.1\n");
    const Png hidden = shoot(dir, {"--content", kFixture, "--graphics", "high", "--scenario", file.string()});
    ASSERT_FALSE(hidden.rgb.empty());
    const double open = luminanceStats(hidden, 540, 450, 560, 470).first;
    EXPECT_GT(luminanceStats(hidden, 150, 495, 200, 501).first, 0.95 * open) << "where the wall's shadow lay";
    const glm::ivec3 wall = hidden.at(300, 450);
    EXPECT_LT(wall.r - wall.g, 20) << "the ground where the wall stood";
}

// The same fixture against a picture kept with the tests, within a tolerance for rounding in
// the driver: a look that changes (a pattern, the shadow, the fog, the sky gone) fails here.
// A look changed on purpose is kept again with `railsite --content tests/desktop/data/content
// --scene Look --after 0.1 --graphics high --save-dir DIR --screenshot
// tests/desktop/data/reference/look-high.png` (look at the old and new pictures side by side).
TEST(Screenshot, TheHighLookMatchesItsReferencePicture) {
    rstest::TempDir dir;
    const Png shot = shoot(dir, {"--content", kFixture, "--scene", "Look", "--after", "0.1", "--graphics", "high"});
    const Png reference(RAILSITE_DESKTOP_TEST_DATA "/reference/look-high.png");
    ASSERT_FALSE(shot.rgb.empty());
    ASSERT_EQ(reference.rgb.size(), shot.rgb.size());
    double total = 0;
    std::size_t far = 0;
    for (std::size_t i = 0; i < shot.rgb.size(); ++i) {
        const int d = std::abs(static_cast<int>(shot.rgb[i]) - static_cast<int>(reference.rgb[i]));
        total += d;
        far += d > 40 ? 1 : 0;
    }
    EXPECT_LT(total / static_cast<double>(shot.rgb.size()), 3.0) << "mean difference per channel";
    EXPECT_LT(static_cast<double>(far) / static_cast<double>(shot.rgb.size()), 0.01) << "share of channels far off";
}

namespace {

// A scene written from the list of icons: each icon alone on a white hold button in a grid,
// with a plain button to compare against; below, one icon on a light yellow face raised, held
// and unusable, and a button whose sprite is named like an icon beside one with the icon set.
constexpr int kIconColumns = 10;
constexpr int kCell = 100;
glm::ivec2 iconCellCentre(std::size_t i) {
    return {70 + static_cast<int>(i % kIconColumns) * 120, 60 + static_cast<int>(i / kIconColumns) * 115};
}
const glm::ivec2 kRaised{200, 600}, kHeld{400, 600}, kUnusable{600, 600}, kBySprite{850, 600}, kByField{1050, 600};

std::string iconSheetScene() {
    nlohmann::json objects = nlohmann::json::array();
    objects.push_back({{"name", "Camera"}, {"components", {{{"type", "Camera"}, {"background", {0.2, 0.3, 0.2}}}}}});
    auto button = [&](const std::string& name, const std::string& type, glm::ivec2 at, nlohmann::json fields) {
        fields["type"] = type;
        fields["anchor"] = {0, 0};
        fields["position"] = {at.x, at.y};
        fields["size"] = {kCell, kCell};
        fields["order"] = 1;
        if (!fields.contains("color")) fields["color"] = {1, 1, 1, 1};
        objects.push_back({{"name", name}, {"components", {fields}}});
    };
    const auto& names = rs::iconNames();
    for (std::size_t i = 0; i < names.size(); ++i) button(names[i], "HoldButton", iconCellCentre(i), {{"icon", names[i]}});
    button("Plain", "HoldButton", iconCellCentre(names.size()), nlohmann::json::object());
    const nlohmann::json yellow = {1, 0.9, 0.4, 1};
    button("Raised", "HoldButton", kRaised, {{"icon", "arrow_up"}, {"color", yellow}});
    button("Held", "HoldButton", kHeld, {{"icon", "arrow_up"}, {"color", yellow}});
    button("Unusable", "Button", kUnusable, {{"icon", "arrow_up"}, {"color", yellow}, {"interactable", false}});
    button("BySprite", "Button", kBySprite, {{"sprite", "sound_off"}});
    button("ByField", "Button", kByField, {{"icon", "sound_off"}});
    return nlohmann::json{{"objects", objects}}.dump(1);
}

// The inside of a button's cell, clear of its frame.
struct Cell {
    const Png& png;
    glm::ivec2 centre;
    static constexpr int kInset = 12;
    template <class F>
    void each(F&& f) const {
        for (int y = centre.y - kCell / 2 + kInset; y < centre.y + kCell / 2 - kInset; ++y)
            for (int x = centre.x - kCell / 2 + kInset; x < centre.x + kCell / 2 - kInset; ++x) f(x, y, png.at(x, y));
    }
    bool dark(glm::ivec3 c) const { return luminance(c) < 80; }
    int inkPixels() const {
        int n = 0;
        each([&](int, int, glm::ivec3 c) { n += dark(c) ? 1 : 0; });
        return n;
    }
    // Mean height of the ink.
    double inkY() const {
        double sum = 0;
        int n = 0;
        each([&](int, int y, glm::ivec3 c) {
            if (dark(c)) sum += y, ++n;
        });
        return n ? sum / n : 0;
    }
    double darkest() const {
        double least = 255;
        each([&](int, int, glm::ivec3 c) { least = std::min(least, luminance(c)); });
        return least;
    }
    // Pixels where one cell has ink and the other has not.
    int inkDifference(const Cell& other) const {
        int n = 0;
        each([&](int x, int y, glm::ivec3 c) {
            n += dark(c) != dark(other.png.at(x - centre.x + other.centre.x, y - centre.y + other.centre.y)) ? 1 : 0;
        });
        return n;
    }
    glm::ivec3 face() const { return png.at(centre.x - kCell / 2 + 8, centre.y + 10); }
    glm::ivec3 nearBottom() const { return png.at(centre.x - kCell / 2 + 20, centre.y + kCell / 2 - 3); }
};

}  // namespace

TEST(Screenshot, EveryIconIsDrawnDistinctAndTheButtonStatesLookApart) {
    rstest::TempDir dir;
    dir.write("content/scenes.json", R"({ "scenes": [ { "name": "Icons", "file": "scenes/icons.json" } ] })");
    dir.write("content/scenes/icons.json", iconSheetScene());
    const auto play = dir.write("held.scn", "load Icons\nhold Held\nrun 0.1\n");
    const Png png = shoot(dir, {"--content", (dir.path() / "content").string(), "--scenario", play.string()});
    ASSERT_FALSE(png.rgb.empty());

    const auto& names = rs::iconNames();
    const Cell plain{png, iconCellCentre(names.size())};
    ASSERT_EQ(plain.inkPixels(), 0) << "a button without an icon has a clear face";
    std::vector<Cell> cells;
    for (std::size_t i = 0; i < names.size(); ++i) {
        cells.push_back(Cell{png, iconCellCentre(i)});
        EXPECT_GT(cells.back().inkPixels(), 250) << names[i] << " is drawn";
    }
    for (std::size_t i = 0; i < cells.size(); ++i)
        for (std::size_t j = i + 1; j < cells.size(); ++j)
            EXPECT_GT(cells[i].inkDifference(cells[j]), 150) << names[i] << " and " << names[j] << " look alike";

    const Cell raised{png, kRaised}, held{png, kHeld}, unusable{png, kUnusable};
    EXPECT_LT(luminance(held.face()), 0.85 * luminance(raised.face())) << "a held button is darker";
    EXPECT_GT(held.inkY(), raised.inkY() + 3) << "a held button's icon sinks with its face";
    EXPECT_LT(luminance(raised.nearBottom()), 0.8 * luminance(raised.face())) << "a raised button stands on a lip";
    const glm::ivec3 grey = unusable.face();
    EXPECT_GT(raised.face().r - raised.face().b, 100);
    EXPECT_LT(std::abs(grey.r - grey.b), 30) << "an unusable button is grey";
    EXPECT_GT(luminance(unusable.nearBottom()), 0.9 * luminance(grey)) << "and flat: no lip";
    const double raisedContrast = luminance(raised.face()) - raised.darkest();
    const double unusableContrast = luminance(grey) - unusable.darkest();
    EXPECT_LT(unusableContrast, 0.6 * raisedContrast) << "its icon fades";
    EXPECT_GT(unusableContrast, 30) << "but stays visible";

    EXPECT_GT(Cell(png, kByField).inkPixels(), 250);
    EXPECT_EQ(Cell(png, kBySprite).inkDifference(Cell(png, kByField)), 0) << "a sprite named like an icon shows it";
}

namespace {

// The heights of the runs of rows that hold ink inside a rectangle, top to bottom.
template <class F>
std::vector<int> inkRuns(const Png& png, int x0, int y0, int x1, int y1, F&& ink) {
    std::vector<int> runs;
    int run = 0;
    for (int y = y0; y < y1; ++y) {
        bool any = false;
        for (int x = x0; x < x1 && !any; ++x) any = ink(png.at(x, y));
        if (any) {
            ++run;
        } else if (run > 0) {
            runs.push_back(run);
            run = 0;
        }
    }
    if (run > 0) runs.push_back(run);
    return runs;
}

}  // namespace

// On a phone-sized window the layout halves the reference screen; the words on a small hold
// button with an icon (the machines' arm buttons), a locked level's number and a slider's
// small label must still read.
TEST(Screenshot, WordsStayReadableOnAPhoneSizedWindow) {
    rstest::TempDir dir;
    nlohmann::json objects = nlohmann::json::array();
    objects.push_back({{"name", "Camera"}, {"components", {{{"type", "Camera"}, {"background", {0.2, 0.3, 0.2}}}}}});
    objects.push_back({{"name", "Scoop"},
                       {"components",
                        {{{"type", "HoldButton"}, {"anchor", {0, 0}}, {"position", {200, 200}}, {"size", {112, 64}},
                          {"color", {1, 1, 1, 1}}, {"label", "SCOOP"}, {"icon", "bucket"}}}}});
    objects.push_back({{"name", "Label"},
                       {"components",
                        {{{"type", "Text"}, {"anchor", {0, 0}}, {"position", {200, 400}}, {"size", {200, 28}},
                          {"text", "Slew"}, {"fontSize", 20}, {"alignment", "center"}}}}});
    objects.push_back({{"name", "Locked"},
                       {"components",
                        {{{"type", "Button"}, {"anchor", {0, 0}}, {"position", {400, 200}}, {"size", {74, 64}},
                          {"color", {1, 1, 1, 1}}, {"label", "4"}, {"lockMark", true}, {"interactable", false}}}}});
    dir.write("content/scenes.json", R"({ "scenes": [ { "name": "Small", "file": "scenes/small.json" } ] })");
    dir.write("content/scenes/small.json", nlohmann::json{{"objects", objects}}.dump(1));
    const auto file = dir.path() / "phone.png";
    const Outcome run = runRailsite({"--content", (dir.path() / "content").string(), "--save-dir",
                                     (dir.path() / "save").string(), "--width", "780", "--height", "360",
                                     "--after", "0.1", "--screenshot", file.string()},
                                    dir);
    ASSERT_EQ(run.status, 0) << run.errors;
    const Png png(file);
    ASSERT_EQ(png.height, 360);

    // The button: 56 × 32 pixels about (100, 100); its icon above, its word below.
    const auto dark = [](glm::ivec3 c) { return luminance(c) < 80; };
    const std::vector<int> button = inkRuns(png, 74, 86, 126, 114, dark);
    ASSERT_GE(button.size(), 2u) << "an icon over a word";
    EXPECT_GE(button.back(), 8) << "the word's capitals are at least 8 pixels tall";
    EXPECT_GE(button.front(), 6) << "and the icon is still there to see";

    // A locked level's button, 37 × 32 about (200, 100): its number over the padlock.
    const std::vector<int> locked = inkRuns(png, 184, 86, 216, 114, [](glm::ivec3 c) { return luminance(c) < 90; });
    ASSERT_GE(locked.size(), 2u) << "a number over a padlock";
    EXPECT_GE(locked.front(), 8) << "the level's number is at least 8 pixels tall";

    // The label about (100, 200): "Slew" at a reference size of 20.
    const auto light = [](glm::ivec3 c) { return luminance(c) > 170; };
    const std::vector<int> label = inkRuns(png, 50, 190, 150, 212, light);
    ASSERT_EQ(label.size(), 1u);
    EXPECT_GE(label.front(), 8);
}

// A see-through panel is drawn whole in the high look too. Its fill is drawn by a callback in
// the widgets' draw list, which ImGui gives no scissor of its own: it once took the box the
// sky above the scene was drawn with, and the task panel of level 3 showed only its top rows.
TEST(Screenshot, TheHighLookDrawsASeeThroughPanelWhole) {
    rstest::TempDir dir;
    const Png png = shoot(dir, {"--content", kShipped, "--scene", "GamePlay", "--level", "3", "--after", "4",
                                "--graphics", "high"});
    if (png.rgb.empty()) return;
    for (const glm::ivec2 p : {glm::ivec2(270, 530), glm::ivec2(1000, 530), glm::ivec2(640, 420)}) {
        SCOPED_TRACE(testing::Message() << "at " << p.x << ", " << p.y);
        const glm::ivec3 c = png.at(p.x, p.y);
        EXPECT_LT(c.r + c.g + c.b, 200) << "the dark task panel, not the site under it";
    }
}

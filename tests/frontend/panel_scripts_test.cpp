// The small front-end scripts on fixtures: unlock mark, sound pause panel, panels that
// request no ads, the level list unlock past its end, and a menu with no level buttons.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/ref.hpp"
#include "engine/store.hpp"
#include "engine/ui.hpp"
#include "frontend/LevelName.hpp"
#include "frontend/MainMenu.hpp"
#include "support/test_app.hpp"

namespace {

// One scene "Fixture" holding the given objects, plus an empty second scene to move to.
std::unique_ptr<rstest::TestApp> fixture(const std::string& objects) {
    // The text is spliced into a JSON array, so one object or several separated by commas will do.
    // The order in scenes.json sets the indices the tests use: load(0) opens Fixture and
    // loadSceneNow(1) leaves it for Empty.
    return rstest::TestApp::fromContent({
        {"scenes.json", R"({"scenes": [{"name": "Fixture", "file": "fixture.json"}, {"name": "Empty", "file": "empty.json"}]})"},
        {"fixture.json", R"({"objects": [)" + objects + "]}"},
        {"empty.json", R"({"objects": []})"},
    });
}

bool traced(rstest::TestApp& app, const std::string& kind, const std::string& text) {
    const auto& all = app.engine().trace().entries();
    // The text may appear anywhere in the entry, and an empty text matches any entry of that kind,
    // which is how a test asks whether there was any fault at all.
    return std::any_of(all.begin(), all.end(),
                       [&](const rs::TraceEntry& e) { return e.kind == kind && e.text.find(text) != std::string::npos; });
}

TEST(LevelLock, RaisesTheMarkPastTheLevelPlayedAndNeverLowersIt) {
    struct Case {
        int stored;  // -1: absent
        int levelNo;
        int after;
    };
    // The new mark is the larger of the stored one and levelNo + 1: level 3 with mark 2 gives 4,
    // while level 2 with mark 5 would give 3 and so leaves 5. An absent mark counts as 0, so level
    // 0 gives 1.
    for (const Case c : {Case{2, 3, 4}, Case{5, 2, 5}, Case{-1, 0, 1}, Case{4, 4, 5}}) {
        SCOPED_TRACE(std::to_string(c.stored) + " " + std::to_string(c.levelNo));
        auto app = fixture(R"({"name": "Done", "active": false, "components": [{"type": "LevelLock"}]})");
        if (c.stored >= 0) app->engine().store().setInt("levels", c.stored);
        // levelNo is static and keeps its value from one case or test to the next, so it is set
        // before each show that depends on it.
        railsite::MainMenu::levelNo = c.levelNo;
        app->load(0);
        // Loading the scene with the object inactive must not touch the mark; only the
        // setActive(true) below may raise it.
        EXPECT_EQ(app->engine().store().getInt("levels", 0), c.stored < 0 ? 0 : c.stored) << "before it is shown";
        app->scene().findPath("Done")->setActive(true);
        EXPECT_EQ(app->engine().store().getInt("levels", 0), c.after);
    }
}

TEST(LevelLock, ActsAtEveryShowAndAlsoWhenCreatedShown) {
    auto app = fixture(R"({"name": "Done", "components": [{"type": "LevelLock"}]})");
    railsite::MainMenu::levelNo = 3;
    app->engine().store().setInt("levels", 2);
    app->load(0);
    // Done is active in the fixture, so the load alone raises the mark from 2 to 3 + 1.
    EXPECT_EQ(app->engine().store().getInt("levels", 0), 4);
    rs::GameObject& done = *app->scene().findPath("Done");
    // Hidden first, so that the setActive(true) below is a real change from hidden to shown.
    done.setActive(false);
    railsite::MainMenu::levelNo = 6;
    done.setActive(true);
    EXPECT_EQ(app->engine().store().getInt("levels", 0), 7);
    // Level 1 would give a mark of 2, below the 7 already stored, so showing the panel again must
    // change nothing.
    railsite::MainMenu::levelNo = 1;
    done.setActive(false);
    done.setActive(true);
    EXPECT_EQ(app->engine().store().getInt("levels", 0), 7);
}

TEST(SoundController, PausesAllAudioWhileItsPanelIsShownAndLiftsItOnHideOrUnload) {
    auto app = fixture(R"({"name": "Panel", "active": false, "components": [{"type": "SoundController"}]})");
    app->load(0);
    EXPECT_FALSE(app->engine().audio().paused);
    rs::GameObject& panel = *app->scene().findPath("Panel");
    panel.setActive(true);
    EXPECT_TRUE(app->engine().audio().paused);
    panel.setActive(false);
    EXPECT_FALSE(app->engine().audio().paused);
    // Shown again so that the scene ends with the pause still on. The audio belongs to the engine,
    // which outlives the scene, so the script has to lift the pause as it goes.
    panel.setActive(true);
    app->engine().loadSceneNow(1);
    EXPECT_FALSE(app->engine().audio().paused);
}

TEST(AdPanels, PanelsThatRequestNothingMakeNoRequestShownOrHidden) {
    for (const char* type : {"BannerAds", "LevelCompleteAds", "LevelFailADs"}) {
        SCOPED_TRACE(type);
        auto app = fixture(std::string(R"({"name": "Panel", "active": false, "components": [{"type": ")") + type +
                           R"("}]})");
        app->load(0);
        rs::GameObject& panel = *app->scene().findPath("Panel");
        panel.setActive(true);
        panel.setActive(false);
        // Left shown, so that the scene change below also covers a panel that is unloaded while
        // open.
        panel.setActive(true);
        app->engine().loadSceneNow(1);
        EXPECT_TRUE(app->engine().ads().requests().empty());
    }
}

TEST(AdPanels, LoadingPanelHidesBothBannersWhenItsSceneEnds) {
    auto app = fixture(R"({"name": "Loading", "components": [{"type": "LoadingAds"}]})");
    // Requested before the load, so it heads the expected list and gives the panel a top-right
    // banner to hide. The top-left one is never shown here, yet its hide request is still
    // expected.
    app->engine().ads().showTopRightBanner();
    app->load(0);
    app->engine().loadSceneNow(1);
    const std::vector<std::string> expected = {"show top-right banner", "show interstitial", "hide top-left banner",
                                               "hide top-right banner"};
    EXPECT_EQ(app->engine().ads().requests(), expected);
    EXPECT_FALSE(app->engine().ads().topRightShown());
}

// A mark beyond the list unlocks every entry and stops quietly at the end of the list.
TEST(LevelLockImages, AMarkBeyondTheListUnlocksTheWholeList) {
    auto app = fixture(R"(
        {"name": "A", "components": [{"type": "Button", "interactable": false}]},
        {"name": "B", "components": [{"type": "Button", "interactable": false}]},
        {"name": "List", "components": [{"type": "LevelLockImages", "levels": ["A", "B"]}]})");
    // The mark is 9 for a list of two. Both buttons start with interactable false, so finding them
    // true is the script's doing.
    app->engine().store().setInt("levels", 9);
    app->load(0);
    app->frames(1);
    EXPECT_TRUE(app->scene().findPath("A")->getComponent<rs::Button>()->interactable);
    EXPECT_TRUE(app->scene().findPath("B")->getComponent<rs::Button>()->interactable);
    EXPECT_TRUE(traced(*app, "console", "No: 9"));
    // The empty text makes this a check that no fault of any kind was traced.
    EXPECT_FALSE(traced(*app, "fault", ""));
}

TEST(Menu, WithNoLevelButtonsUnlocksNothing) {
    auto app = fixture(R"({"name": "Menu", "components": [{"type": "Menu", "LevelsArray": []}]})");
    app->load(0);
    // An empty LevelsArray is reported as a fault, and the store must stay without a single key,
    // not even a default mark.
    EXPECT_TRUE(app->engine().store().all().empty());
    EXPECT_TRUE(traced(*app, "fault", "LevelsArray"));
}

// A level button whose name is no number is a content fault that changes nothing.
TEST(LevelUnlocked, ANameThatIsNoNumberLeavesTheButtonAsTheSceneMadeIt) {
    auto app = fixture(R"({"name": "L3", "components": [{"type": "Button", "interactable": true}, {"type": "LevelUnlocked"}]})");
    // A stored 0 under the button's raw name is there to tempt the script into locking it. "L3" is
    // not a whole number, so the button must keep the true it was loaded with.
    app->engine().store().setInt("LevelUnlockedL3", 0);
    app->load(0);
    app->frames(1);
    EXPECT_TRUE(app->scene().findPath("L3")->getComponent<rs::Button>()->interactable);
    EXPECT_TRUE(traced(*app, "fault", "L3"));
}

TEST(LevelName, OnlyAWholeDecimalIntegerIsALevelNumber) {
    EXPECT_EQ(railsite::levelNumberFromName("7"), 7);
    EXPECT_EQ(railsite::levelNumberFromName("11"), 11);
    EXPECT_EQ(railsite::levelNumberFromName("-1"), -1);
    // Stricter than std::stoi, which skips leading spaces, takes a plus sign and stops at the
    // first character that is no digit, so it would accept "7a", " 7", "7 ", "+7" and "3.0". The
    // last entry is all digits but too large for a 32-bit int.
    for (const char* bad : {"", "temp", "7a", " 7", "7 ", "+7", "3.0", "99999999999"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(railsite::levelNumberFromName(bad), rs::ContentFault);
    }
}

}  // namespace

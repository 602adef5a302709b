// The shipped menu scene: level buttons hand the menus the objects they mean, and the
// extended menu's run-wide settings (control style, master volume) follow its words.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "engine/content.hpp"
#include "engine/engine.hpp"
#include "engine/ui.hpp"
#include "frontend/MainMenu.hpp"
#include "support/shipped_game.hpp"
#include "support/test_app.hpp"

namespace {

// An engine over the content folder the game ships.
class ShippedMenu : public ::testing::Test, protected rstest::ShippedGame {
protected:
    // Opens the extended menu from the main menu's home panel, as a player does.
    void openExtendedMenu() {
        engine->loadSceneNow("MainMenu");
        object("Menu/Menu_Panel/More_Modes").getComponent<rs::Button>()->press();
        engine->frame(0.02f);
    }
};

const rs::Binding& bindingTo(const rs::Button& b, const std::string& method) {
    for (const rs::Binding& binding : b.onClick)
        if (binding.method == method) return binding;
    throw std::runtime_error("no binding to " + method);
}

TEST_F(ShippedMenu, EveryMainMenuLevelButtonHandsItsOwnObjectToTheMenu) {
    engine->loadSceneNow("MainMenu");
    for (int n = 1; n <= 11; ++n) {
        const std::string path = "Menu/Level_Selection/" + std::to_string(n);
        SCOPED_TRACE(path);
        const rs::Binding& b = bindingTo(*object(path).getComponent<rs::Button>(), "Level_selection");
        EXPECT_EQ(b.component, "Menu");
        EXPECT_EQ(engine->scene()->findPath(std::get<std::string>(b.arg)), &object(path));
    }
}

// Level word N also passes an object named 11 + N, so the level controller stays silent.
TEST_F(ShippedMenu, EveryExtendedLevelButtonSendsItsWordAndAnObjectNamedElevenPlusItsNumber) {
    engine->loadSceneNow("MainMenu");
    for (int n = 1; n <= 12; ++n) {
        const std::string path =
            "ExtendedMenu/LevelList/Page" + std::to_string((n - 1) / 4 + 1) + "/" + std::to_string(11 + n);
        SCOPED_TRACE(path);
        const rs::Button& button = *object(path).getComponent<rs::Button>();
        EXPECT_EQ(std::get<std::string>(bindingTo(button, "MenuSelection").arg), "level" + std::to_string(n));
        EXPECT_EQ(engine->scene()->findPath(std::get<std::string>(bindingTo(button, "Level_selection").arg)),
                  &object(path));
    }
}

TEST_F(ShippedMenu, ControlStyleWordsSetTheVehicleControllerModeAndReturnHome) {
    struct Case {
        const char* word;
        int style;
    };
    for (const Case c : {Case{"tilt", 1}, Case{" STEER", 2}, Case{"touch", 0}}) {
        SCOPED_TRACE(c.word);
        openExtendedMenu();
        auto& menu = *object("ExtendedMenu").getComponent<railsite::MainMenu>();
        menu.MenuSelection("setting");
        EXPECT_TRUE(object("ExtendedMenu/Controls").activeInHierarchy());
        EXPECT_FALSE(object("ExtendedMenu/Home").activeInHierarchy());
        engine->controlStyle = c.style == 0 ? 2 : 0;
        menu.MenuSelection(c.word);
        EXPECT_EQ(engine->controlStyle, c.style);
        EXPECT_FALSE(object("ExtendedMenu/Controls").activeInHierarchy());
        EXPECT_TRUE(object("ExtendedMenu/Home").activeInHierarchy());
    }
}

TEST_F(ShippedMenu, MasterVolumeAtCreationSetsTheSoundButtonsOnlyWhenExactlyZeroOrOne) {
    struct Case {
        float volume;
        bool onShown, offShown;
        int soundNo;
    };
    // soundNo starts at 7 so that "keeps its value" is visible.
    for (const Case c : {Case{0.0f, false, true, 0}, Case{1.0f, true, false, 1}, Case{0.5f, true, false, 7}}) {
        SCOPED_TRACE(c.volume);
        rs::ClassValues::resetAll();
        railsite::MainMenu::soundNo = 7;
        engine->audio().masterVolume = c.volume;
        openExtendedMenu();
        EXPECT_EQ(object("ExtendedMenu/Home/SoundOn").activeInHierarchy(), c.onShown);
        EXPECT_EQ(object("ExtendedMenu/Home/SoundOff").activeInHierarchy(), c.offShown);
        EXPECT_EQ(railsite::MainMenu::soundNo.get(), c.soundNo);
    }
}

// "soundon" is the word of the button shown while the sound is on: it silences.
TEST_F(ShippedMenu, SoundWordsSwitchTheMasterVolume) {
    openExtendedMenu();
    auto& menu = *object("ExtendedMenu").getComponent<railsite::MainMenu>();
    object("ExtendedMenu/Home/SoundOn").getComponent<rs::Button>()->press();
    EXPECT_EQ(engine->audio().masterVolume, 0.0f);
    EXPECT_EQ(railsite::MainMenu::soundNo.get(), 0);
    EXPECT_TRUE(object("ExtendedMenu/Home/SoundOff").activeInHierarchy());
    menu.MenuSelection("soundoff");
    EXPECT_EQ(engine->audio().masterVolume, 1.0f);
    EXPECT_EQ(railsite::MainMenu::soundNo.get(), 1);
    EXPECT_TRUE(object("ExtendedMenu/Home/SoundOn").activeInHierarchy());
    EXPECT_FALSE(object("ExtendedMenu/Home/SoundOff").activeInHierarchy());
}

// Some words open a panel while the home panel stays shown under it (the exit question, the
// upgrade and mode panel, the messages): such a panel must hide the home's buttons, or their
// words show through and run into its own.
TEST_F(ShippedMenu, PanelsOpenedOverTheHomePanelHideIt) {
    const struct {
        std::vector<std::string> words;
        const char* panel;
    } cases[] = {
        {{"exit"}, "ExtendedMenu/ExitConfirm"},
        {{"upgrade"}, "ExtendedMenu/Upgrade"},
        {{"missions"}, "ExtendedMenu/Upgrade"},
        {{"upgrade", "checkpoint"}, "ExtendedMenu/ExitConfirm"},
        {{"upgrade", "weaponupgrade"}, "ExtendedMenu/Message"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.panel);
        rs::ClassValues::resetAll();
        openExtendedMenu();
        auto& menu = *object("ExtendedMenu").getComponent<railsite::MainMenu>();
        for (const std::string& word : c.words) menu.MenuSelection(word);
        engine->frame(0.02f);
        ASSERT_TRUE(object("ExtendedMenu/Home").activeInHierarchy());
        ASSERT_TRUE(object(c.panel).activeInHierarchy());
        const auto* shade = object(c.panel).getComponent<rs::Image>();
        ASSERT_NE(shade, nullptr);
        EXPECT_TRUE(shade->fillScreen);
        EXPECT_GE(shade->color.a, 0.9f);
    }
}

}  // namespace

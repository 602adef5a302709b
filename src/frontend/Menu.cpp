// The main menu of the level-controller flow.
#include "frontend/Menu.hpp"

#include "core/game.hpp"
#include "engine/audio.hpp"
#include "engine/scene.hpp"
#include "engine/services.hpp"
#include "engine/store.hpp"
#include "frontend/LevelName.hpp"
#include "frontend/Links.hpp"

namespace railsite {

// Early creation: every level button gets its unlock entry before any button reads it.
void Menu::awake() {
    setTimeScale(1);
    for (auto& level : LevelsArray) {
        const std::string key = keys::kLevelUnlocked + level->name();
        // Only absent entries are written, so unlocks stored earlier survive each return to the
        // menu.
        if (!store().hasKey(key)) store().setInt(key, 0);
    }
    // Runs after the loop, which may just have stored 0 here, so the first listed level is open on
    // every visit. The list must hold at least one button.
    store().setInt(keys::kLevelUnlocked + LevelsArray[0]->name(), 1);
    // The bare key, with no level name appended, is an entry of its own.
    if (!store().hasKey(keys::kLevelUnlocked)) store().setInt(keys::kLevelUnlocked, 1);
}

void Menu::start() {
    // A pending next-level request from the level controller's "Next".
    if (store().getInt(keys::kIsNext, 0) == 1) {
        // With no level stored yet the default 0 makes the next level 1.
        const int next = store().getInt(keys::kLevelNo, 0) + 1;
        store().setInt(keys::kLevelNo, next);
        // A stored 4 gives 5, which loads directly; a stored 11 gives 12, which opens the level
        // list instead, with 12 left as the stored level.
        if (next < 0 || next > 11) {
            Menu_Panel->setActive(false);
            Level_Selection->setActive(true);
        } else {
            debugLog(temp->name());
            // Level_selection takes its number from an object's name, so temp is renamed to carry
            // it.
            temp->setName(std::to_string(next));
            Level_selection(*temp);
        }
        // Cleared on both branches so that the next visit opens normally. Level_selection only
        // schedules the scene load, so this still runs before the scene changes.
        store().setInt(keys::kIsNext, 0);
    }
    ads().showTopLeftBanner();
    ads().showTopRightBanner();
    analytics().logEvent("User_Entered_MainMenu");
}

void Menu::Level_selection(std::string obj) {
    rs::GameObject* target = scene().findPath(obj);
    if (!target) throw rs::ContentFault("Level_selection: no object at '" + obj + "'");
    Level_selection(*target);
}

// Both a button's path and the renamed temp from start end up here. The name is parsed first, so a
// bad one throws before this method stores a level or switches panels.
void Menu::Level_selection(rs::GameObject& obj) {
    const int n = levelNumberFromName(obj.name());
    levelnum = n;
    store().setInt(keys::kLevelNo, n);
    Level_Selection->setActive(false);
    Loading->setActive(true);
    // The 3 s delay keeps the loading panel in view; the text matches the name registered in
    // describe.
    invoke("Loading_Activity", 3.0f);
    analytics().logEvent("User_CLICKED_LEVEL_SELECT_BTN" + std::to_string(n));
}

void Menu::Loading_Activity() { loadScene(scenes::kGamePlayIndex); }

// Words must match exactly, capitals included, unlike those of MainMenu; an unknown word does
// nothing.
void Menu::Menu_Function(std::string btn) {
    if (btn == "Play") {
        Menu_Panel->setActive(false);
        Level_Selection->setActive(true);
        analytics().logEvent("User_CLICKED_PLAY_BTN");
    } else if (btn == "BackToLevel") {
        Menu_Panel->setActive(true);
        Level_Selection->setActive(false);
        analytics().logEvent("User_CLICKED_BACKTO_LEVELS_BTN");
    } else if (btn == "Sound") {
        // With count at 0 a press pauses all audio and sets 1; the next press resumes it and sets
        // 0.
        if (count != 0) {
            audio().paused = false;
            count = 0;
            SoundBtn->sprite = soundOn;
        } else {
            audio().paused = true;
            count = 1;
            SoundBtn->sprite = soundOff;
        }
        analytics().logEvent("User_CLICKED_SOUND_BTN");
    } else if (btn == "Privacy") {
        openURL(links::privacyPage(settings()));
    } else if (btn == "RateUs") {
        openURL(links::storePage(settings()));
    } else if (btn == "Yes") {
        quitApplication();
        analytics().logEvent("User_CLICKED_EXIT_YES_BTN");
    }
}

void Menu::describe(rs::TypeBuilder<Menu>& t) {
    t.field("Menu_Panel", &Menu::Menu_Panel);
    t.field("Level_Selection", &Menu::Level_Selection);
    t.field("Loading", &Menu::Loading);
    t.field("count", &Menu::count);
    t.field("SoundBtn", &Menu::SoundBtn);
    t.field("temp", &Menu::temp);
    t.field("soundOn", &Menu::soundOn);
    t.field("soundOff", &Menu::soundOff);
    t.classField("levelnum", &levelnum);
    t.field("LevelsArray", &Menu::LevelsArray);
    t.method("Menu_Function", &Menu::Menu_Function);
    // The cast picks the overload taking a path, since the bare name would be ambiguous.
    t.method("Level_selection", static_cast<void (Menu::*)(std::string)>(&Menu::Level_selection));
    t.method("Loading_Activity", &Menu::Loading_Activity);
}

RAILSITE_SCRIPT(Menu)

}  // namespace railsite

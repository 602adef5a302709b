// The extended menu of the panel-controller flow.
#include "frontend/MainMenu.hpp"

#include <cctype>

#include "core/game.hpp"
#include "engine/audio.hpp"
#include "engine/engine.hpp"
#include "engine/input.hpp"
#include "engine/scene.hpp"
#include "engine/services.hpp"
#include "engine/store.hpp"
#include "engine/ui.hpp"
#include "frontend/LevelName.hpp"
#include "frontend/Links.hpp"

namespace railsite {

namespace {

// The vehicle controller's mobile control styles.
constexpr int kTouchButtons = 0;
constexpr int kTilt = 1;
constexpr int kSteeringWheel = 2;

std::string trimmedLowerCase(const std::string& s) {
    std::size_t begin = 0, end = s.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(s[begin]))) ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(s[end - 1]))) --end;
    std::string out = s.substr(begin, end - begin);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The level words run from "level1" to "level20".
constexpr int kLevelWords = 20;

// The number of a word "level1" … "level20", or 0 for any other word.
int levelWordNumber(const std::string& word) {
    for (int n = 1; n <= kLevelWords; ++n)
        if (word == "level" + std::to_string(n)) return n;
    return 0;
}

// Panels are the menu object's children by index; a missing one is a content fault.
rs::GameObject& panel(const rs::Script& menu, int index) { return menu.gameObject().child(index); }

// Whether a button on `page` (or below it) sends the word of level `n`.
bool offersLevel(const rs::GameObject& page, int n) {
    const std::string word = "level" + std::to_string(n);
    if (const auto* button = page.getComponent<rs::Button>())
        for (const rs::Binding& b : button->onClick)
            if (const auto* arg = std::get_if<std::string>(&b.arg); arg && trimmedLowerCase(*arg) == word) return true;
    for (int i = 0; i < page.childCount(); ++i)
        if (offersLevel(page.child(i), n)) return true;
    return false;
}

void click(const rs::Script& menu) { menu.gameObject().require<rs::AudioSource>("audio source for the click").play(); }

}  // namespace

void MainMenu::start() {
    setTimeScale(1);
    carNumber = 1;
    const float volume = audio().masterVolume;
    if (volume == 0.0f) {
        SoundOn->setActive(false);
        SoundOff->setActive(true);
        soundNo = 0;
    } else if (volume == 1.0f) {
        SoundOn->setActive(true);
        SoundOff->setActive(false);
        soundNo = 1;
    }
    if (isNext) {
        panel(*this, 2).setActive(true);
        panel(*this, 1).setActive(false);
        // Going on to the next level: the list opens on the page whose button sends that
        // level's word, so the next level is one press away, not behind a page button.
        const int next = levelNo + 1;
        if (offersLevel(*secondHalf, next))
            showSecondPage();
        else if (offersLevel(*thirdHalf, next))
            showThirdPage();
    }
}

void MainMenu::showFirstPage() {
    firstHalf->setActive(true);
    secondHalf->setActive(false);
    thirdHalf->setActive(false);
    rightBtn->setActive(true);
    rightBtn2->setActive(false);
    leftBtn->setActive(false);
    leftBtn2->setActive(false);
}

void MainMenu::showSecondPage() {
    firstHalf->setActive(false);
    secondHalf->setActive(true);
    thirdHalf->setActive(false);
    rightBtn->setActive(false);
    rightBtn2->setActive(true);
    leftBtn->setActive(true);
    leftBtn2->setActive(false);
}

void MainMenu::showThirdPage() {
    firstHalf->setActive(false);
    secondHalf->setActive(false);
    thirdHalf->setActive(true);
    rightBtn->setActive(false);
    rightBtn2->setActive(false);
    leftBtn->setActive(false);
    leftBtn2->setActive(true);
}

// The back key opens the exit confirmation from the home panel; holding it clicks every frame.
void MainMenu::update() {
    if (input().backKeyHeld && panel(*this, 1).activeInHierarchy()) {
        click(*this);
        panel(*this, 3).setActive(true);
    }
}

void MainMenu::MenuSelection(std::string str) {
    const std::string word = trimmedLowerCase(str);
    click(*this);

    if (word == "play") {
        panel(*this, 1).setActive(false);
        panel(*this, 2).setActive(true);
    } else if (word == "playing") {
        panel(*this, 1).setActive(false);
        Level_Selection->setActive(true);
    } else if (word == "backfromlevel") {
        panel(*this, 1).setActive(true);
        panel(*this, 2).setActive(false);
    } else if (word == "left") {
        showFirstPage();
    } else if (word == "right") {
        showSecondPage();
    } else if (word == "right2") {
        showThirdPage();
    } else if (const int n = levelWordNumber(word); n != 0) {
        levelNo = n;
        startSequence(load_Loading());
    } else if (word == "free") {
        myMode = mode::free;
        // A free ride plays the level the gameplay scene will open. When the stored level is
        // one of this menu's (the last one played, perhaps in an earlier run of the program),
        // the scene opens this menu's flow for it, so the ride's level number follows it;
        // otherwise levelNo keeps its value. Without this a ride after a restart opened this
        // flow with levelNo 0: no level to show and an intro skip with no intro behind it.
        if (const int stored = extendedMenuLevel(store().getInt(keys::kLevelNo, 0), kLevelWords); stored != 0)
            levelNo = stored;
        panel(*this, 6).setActive(false);
        startSequence(load_Loading());
    } else if (word == "checkpoint") {
        myMode = mode::checkpoint;
        panel(*this, 3).setActive(true);
        panel(*this, 5).setActive(false);
    } else if (word == "challenging") {
        myMode = mode::challenging;
        panel(*this, 3).setActive(true);
        panel(*this, 5).setActive(false);
    } else if (word == "setting") {
        panel(*this, 4).setActive(true);
        panel(*this, 1).setActive(false);
    } else if (word == "backfromcar") {
        panel(*this, 4).setActive(false);
        panel(*this, 1).setActive(true);
    } else if (word == "touch") {
        panel(*this, 4).setActive(false);
        panel(*this, 1).setActive(true);
        engine().controlStyle = kTouchButtons;
    } else if (word == "tilt") {
        panel(*this, 4).setActive(false);
        panel(*this, 1).setActive(true);
        engine().controlStyle = kTilt;
    } else if (word == "steer") {
        panel(*this, 4).setActive(false);
        panel(*this, 1).setActive(true);
        engine().controlStyle = kSteeringWheel;
    } else if (word == "soundon") {
        // The button shown while the sound is on turns it off.
        audio().masterVolume = 0;
        soundNo = 0;
        SoundOn->setActive(false);
        SoundOff->setActive(true);
    } else if (word == "soundoff") {
        audio().masterVolume = 1;
        soundNo = 1;
        SoundOn->setActive(true);
        SoundOff->setActive(false);
    } else if (word == "upgrade" || word == "missions") {
        panel(*this, 5).setActive(true);
    } else if (word == "cancel") {
        panel(*this, 5).setActive(false);
    } else if (word == "weaponupgrade") {
        const int cash = store().getInt(keys::kCash, 0);
        const int daimond = store().getInt(keys::kDaimond, 0);
        if (cash < 20 || daimond < 5) {
            startSequence(Not_EnoughCash());
        } else {
            store().setInt(keys::kCash, cash - 20);
            store().setInt(keys::kDaimond, daimond - 5);
            panel(*this, 5).setActive(false);
            panel(*this, 2).setActive(true);
            panel(*this, 3).setActive(false);
            startSequence(loadUpgrade());
        }
    } else if (word == "backfromweapon") {
        panel(*this, 1).setActive(true);
        panel(*this, 3).setActive(false);
    } else if (word == "policy") {
        openURL(links::privacyPage(settings()));
    } else if (word == "rateus") {
        openURL(links::storePage(settings()));
    } else if (word == "more") {
        // Nothing is settled for it to open yet; the click is all.
    } else if (word == "exit") {
        if (panel(*this, 1).activeInHierarchy()) {
            click(*this);
            panel(*this, 3).setActive(true);
        }
    } else if (word == "yes") {
        quitApplication();
    } else if (word == "no") {
        panel(*this, 3).setActive(false);
    }
}

rs::Sequence MainMenu::load_Loading() {
    panel(*this, 2).setActive(false);
    panel(*this, 0).setActive(true);
    co_await wait(1.0f);
    co_await wait(2.0f);
    loadScene(scenes::kGamePlayIndex);
}

rs::Sequence MainMenu::loadUpgrade() {
    panel(*this, 6).setActive(true);
    rs::Text& message = panel(*this, 6).child(0).require<rs::Text>("text label");
    message.fontSize = 60;
    message.text = "Weapon is upgraded";
    co_await wait(2.0f);
    panel(*this, 6).setActive(false);
}

rs::Sequence MainMenu::Not_EnoughCash() {
    panel(*this, 6).setActive(true);
    rs::Text& message = panel(*this, 6).child(0).require<rs::Text>("text label");
    message.fontSize = 40;
    message.text = "Not enough Cash or Diamonds. Press Missions";
    co_await wait(3.0f);
    panel(*this, 6).setActive(false);
}

void MainMenu::Level_selection(std::string obj) {
    rs::GameObject* target = scene().findPath(obj);
    if (!target) throw rs::ContentFault("Level_selection: no object at '" + obj + "'");
    Level_selection(*target);
}

void MainMenu::Level_selection(rs::GameObject& obj) {
    const int n = levelNumberFromName(obj.name());
    store().setInt(keys::kLevelNo, n);
    Loading->setActive(true);
    invoke("Loading_Activity", 3.0f);
}

void MainMenu::Loading_Activity() { loadScene(scenes::kGamePlayIndex); }

void MainMenu::describe(rs::TypeBuilder<MainMenu>& t) {
    t.classField("levelNo", &levelNo);
    t.classField("soundNo", &soundNo);
    t.classField("controlNo", &controlNo);
    t.classField("carNumber", &carNumber);
    t.privateField("myAsync", &MainMenu::myAsync);
    t.field("firstHalf", &MainMenu::firstHalf);
    t.field("secondHalf", &MainMenu::secondHalf);
    t.field("thirdHalf", &MainMenu::thirdHalf);
    t.field("rightBtn", &MainMenu::rightBtn);
    t.field("rightBtn2", &MainMenu::rightBtn2);
    t.field("leftBtn", &MainMenu::leftBtn);
    t.field("leftBtn2", &MainMenu::leftBtn2);
    t.field("Loading", &MainMenu::Loading);
    t.field("Level_Selection", &MainMenu::Level_Selection);
    t.field("SoundOn", &MainMenu::SoundOn);
    t.field("SoundOff", &MainMenu::SoundOff);
    t.classField("myMode", &myMode);
    t.classField("isNext", &isNext);
    t.method("MenuSelection", &MainMenu::MenuSelection);
    t.method("Level_selection", static_cast<void (MainMenu::*)(std::string)>(&MainMenu::Level_selection));
    t.method("Loading_Activity", &MainMenu::Loading_Activity);
}

RAILSITE_SCRIPT(MainMenu)

}  // namespace railsite

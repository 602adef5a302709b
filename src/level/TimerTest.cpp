// The failing countdown of the extended menu's levels.
#include "level/TimerTest.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "frontend/MainMenu.hpp"
#include "level/GamePlay.hpp"

namespace railsite {

namespace {

// The number pattern "00": rounded to whole seconds (halves away from zero), two digits at least.
std::string twoDigits(float v) {
    long n = std::lround(v);
    char buf[32];
    if (n < 0)
        std::snprintf(buf, sizeof buf, "-%02ld", -n);
    else
        std::snprintf(buf, sizeof buf, "%02ld", n);
    return buf;
}

// A whole number with optional blanks around it and an optional sign, as the label may be authored.
bool parseWhole(const std::string& text, int& out) {
    std::size_t b = text.find_first_not_of(" \t\r\n");
    std::size_t e = text.find_last_not_of(" \t\r\n");
    if (b == std::string::npos) return false;
    const char* first = text.data() + b;
    const char* last = text.data() + e + 1;
    if (*first == '+') ++first;
    auto [p, ec] = std::from_chars(first, last, out);
    return ec == std::errc() && p == last;
}

}  // namespace

void TimerTest::awake() { Instance = self<TimerTest>(); }

void TimerTest::start() {
    LevelsTimer();
    str = levelTime->text;
    int seconds = 0;
    if (!parseWhole(str, seconds))
        throw rs::ContentFault("the countdown label reads \"" + str + "\", not a whole number of seconds");
    timer = static_cast<float>(seconds);
    isTimer = true;
}

void TimerTest::LevelsTimer() {
    const int level = MainMenu::levelNo;
    if (level == 6)
        levelTime->text = "150";
    else if (level >= 1 && level <= 12)
        levelTime->text = "100";
}

void TimerTest::update() {
    timer -= deltaTime();
    levelTime->text = twoDigits(timer);
    if (levelTime->text == "00" && isTimer) {
        debugLog("Level is failed beacause time is finished.");
        isTimer = false;
        startSequence(loadFail());
    }
}

rs::Sequence TimerTest::loadFail() {
    setTimeScale(0);
    GamePlay::Instance->LevelFail();
    co_await wait(2.1f);
}

void TimerTest::describe(rs::TypeBuilder<TimerTest>& t) {
    t.field("levelTime", &TimerTest::levelTime);
    t.field("str", &TimerTest::str);
    t.field("timer", &TimerTest::timer);
    t.field("isTimer", &TimerTest::isTimer);
    t.classField("Instance", &Instance);
}

RAILSITE_SCRIPT(TimerTest)

}  // namespace railsite

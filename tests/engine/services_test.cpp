// Services: ad and analytics recording, the checked link opener, the debug console and quit.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <algorithm>
#include <nlohmann/json.hpp>
#include <thread>

#include "engine/script.hpp"
#include "engine/services.hpp"
#include "engine/trace.hpp"
#include "support/test_app.hpp"
#include "support/stream_capture.hpp"

namespace {

// Exercises ads, analytics, settings, the link opener, the debug console and quitting, and checks
// the outcome in memory, in the trace, on disk or on stderr. This helper gives a test its own app
// with one bare root object, so nothing recorded carries over to another test. Time passes only
// where a test calls load and then run or frames; the ad, link, console and quit tests play no
// frame, so those services must record without one. Tests of stderr output redirect the stream
// before the calls they judge and read the text afterwards.
rstest::TestApp emptyApp() {
    return rstest::TestApp({[](rs::Scene& s) { s.addRoot("Root"); }});
}

TEST(Ads, EveryRequestIsRecordedInOrder) {
    rstest::TestApp app = emptyApp();
    rs::Ads& ads = app.engine().ads();
    ads.showTopLeftBanner();
    ads.showTopRightBanner();
    ads.hideTopLeftBanner();
    ads.showInterstitial();
    // Hiding a banner adds an entry of its own and leaves the earlier show entry in place, so four
    // calls give four entries.
    const std::vector<std::string> expected = {"show top-left banner", "show top-right banner", "hide top-left banner",
                                               "show interstitial"};
    EXPECT_EQ(ads.requests(), expected);
    EXPECT_EQ(app.traced("ad"), expected);
    // The flags follow the last call for each corner: left was shown and then hidden, right was
    // only shown.
    EXPECT_FALSE(ads.topLeftShown());
    EXPECT_TRUE(ads.topRightShown());
}

TEST(Analytics, EventsAreRecordedAndAppendedAsJsonLines) {
    rstest::TestApp app = emptyApp();
    app.load();
    // Half a second of play comes before both events, which gives the 0.5 expected in the file
    // below.
    app.run(0.5);
    app.engine().analytics().logEvent("User_ENTERED_GAMEPLAY");
    app.engine().analytics().logEvent("Level_1_Complete");
    EXPECT_EQ(app.engine().analytics().events(),
              (std::vector<std::string>{"User_ENTERED_GAMEPLAY", "Level_1_Complete"}));
    EXPECT_EQ(app.traced("event"), app.engine().analytics().events());

    // The app is still alive here, so the lines must reach the disk as the events are logged, not
    // when the engine shuts down.
    std::ifstream in(app.engine().saveDir() / "analytics.jsonl");
    std::vector<nlohmann::json> lines;
    // Each line is parsed by itself, and parse throws on a blank or half-written line, which fails
    // the test.
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["event"], "User_ENTERED_GAMEPLAY");
    EXPECT_EQ(lines[1]["event"], "Level_1_Complete");
    EXPECT_NEAR(lines[1]["time"].get<double>(), 0.5, 1e-4);
}

TEST(Analytics, AFileThatCannotBeWrittenIsSaidOnce) {
    rstest::TempDir dir;
    rs::Trace trace;
    std::filesystem::create_directories(dir.path() / "analytics.jsonl");  // a folder: no writing there
    rs::Analytics analytics(trace, dir.path() / "analytics.jsonl");
    // The capture starts after the constructor, so the message has to come from logging an event.
    rstest::captureStderr();
    analytics.logEvent("Level_1_Complete");
    analytics.logEvent("Level_2_Complete");
    const std::string err = rstest::capturedStderr();
    // The whole text is compared after two failed writes, so a second message would break the
    // match.
    EXPECT_EQ(err, "railsite: cannot write analytics events to " + (dir.path() / "analytics.jsonl").string() +
                       "; analytics events are not being saved\n");
    EXPECT_EQ(analytics.events().size(), 2u) << "still recorded for this run";
}

// settings.json that cannot be used: one message, and every setting keeps its default.
TEST(Settings, AnUnusableFileChangesNothingAndSaysWhy) {
    // The cases go from a path that cannot be read, through bad syntax and a wrong outermost type,
    // to a single value of the wrong type. 1e400 is well-formed JSON but too large for a double,
    // which the JSON library reports with a different exception from the one for syntax errors;
    // loadFile must turn both into the same message.
    const struct {
        const char* text;  // nullptr: a folder in the file's place
        const char* says;
    } cases[] = {
        {nullptr, "cannot be read"},
        {"{\"privacy\": \"https://a.example\",", "is not valid JSON"},
        {"[1]", "must hold one object"},
        {R"({"privacy": 1e400})", "is not valid JSON"},  // found by fuzzing: an uncaught exception
        {R"({"privacy": "https://a.example", "more": 3})", "the value of \"more\" must be a text"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        rstest::TempDir dir;
        const auto file = dir.path() / "settings.json";
        if (c.text) dir.write("settings.json", c.text);
        else std::filesystem::create_directories(file);
        rs::Settings settings;
        const std::string err = settings.loadFile(file);
        EXPECT_NE(err.find(file.string() + ": " + c.says), std::string::npos) << err;
        EXPECT_NE(err.find("the default settings are used"), std::string::npos) << err;
        // In the last case "privacy" holds a usable text, yet the default must still come back:
        // one bad value discards the whole file, not just its own key.
        EXPECT_EQ(settings.text("privacy", "default"), "default");
    }
    // The engine starts over such a file with one line on stderr.
    rstest::TempDir dir;
    // The engine looks for settings.json in the save directory it is given, so a folder of that
    // name there makes its own load fail.
    std::filesystem::create_directories(dir.path() / "settings.json");
    rstest::captureStderr();
    { rs::Engine engine(rs::Engine::Options{{}, nullptr, dir.path(), false}); }
    // Read after the engine is destroyed, so anything printed at shutdown would count towards the
    // one line too.
    const std::string err = rstest::capturedStderr();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

TEST(Analytics, WhenReadyFiresOnceOnTheFirstFrame) {
    rstest::TestApp app = emptyApp();
    app.load();
    int early = 0, late = 0;
    // Registered after load but before any frame: loading alone must not make analytics ready, so
    // the callback has to wait.
    app.engine().analytics().whenReady([&] { ++early; });
    EXPECT_FALSE(app.engine().analytics().ready());
    EXPECT_EQ(early, 0);
    app.frames(1);
    EXPECT_EQ(early, 1);
    app.engine().analytics().whenReady([&] { ++late; });
    EXPECT_EQ(late, 1);  // already ready: at once
    // Further frames must call neither callback again, whether it had waited or ran at once.
    app.frames(3);
    EXPECT_EQ(early, 1);
    EXPECT_EQ(late, 1);
}

using namespace std::string_literals;  // "..."s keeps a NUL inside the text

// The link is a std::string because it carries its own length; a plain C string would end at the
// first NUL and turn the NUL cases into other links.
struct LinkCase {
    std::string url;
    bool accepted;
};

// GoogleTest finds this printer by argument-dependent lookup, so it has to stay in the same
// namespace as LinkCase. Without it the cases would be printed in the library's fallback form.
void PrintTo(const LinkCase& c, std::ostream* os) {
    *os << '"';
    for (char ch : c.url) ch == '\0' ? *os << "\\0" : *os << ch;  // a NUL would end the test's name
    *os << '"';
}

class LinkCheck : public ::testing::TestWithParam<LinkCase> {};

TEST_P(LinkCheck, AcceptsOnlyPlainHttpAndHttpsLinks) {
    // The check is called without an engine, so these cases open nothing and leave no trace.
    EXPECT_EQ(rs::LinkOpener::acceptable(GetParam().url), GetParam().accepted) << GetParam().url;
}

// Several cases sit just past a limit. Port 65536 is one above the highest port and 0 is refused
// as well; 256 is one above the largest IPv4 part, and 1.2.3 has three parts instead of four. A
// host label may have 63 characters, so 64 letters fail. "%20" is a full escape, while "%zz" has
// no hex digits and "%4" has only one. One dot may end the host, but two in a row leave an empty
// label.
INSTANTIATE_TEST_SUITE_P(
    Links, LinkCheck,
    ::testing::Values(LinkCase{"https://example.com", true}, LinkCase{"http://example.com/privacy.html", true},
                      LinkCase{"https://play.google.com/store/apps/details?id=com.site.rail&hl=en", true},
                      LinkCase{"https://example.com:8443/a%20b#top", true}, LinkCase{"https://[::1]/policy", true},
                      LinkCase{"javascript:alert(1)", false}, LinkCase{"JAVASCRIPT:alert(1)", false},
                      LinkCase{"file:///etc/passwd", false}, LinkCase{"ftp://example.com/x", false},
                      LinkCase{"market://details?id=com.site.rail", false}, LinkCase{"example.com", false},
                      LinkCase{"https://exa mple.com", false}, LinkCase{"https://example.com/a b", false},
                      LinkCase{"https://example.com/\tx", false}, LinkCase{"https://example.com/\nx", false},
                      LinkCase{"https://example.com/\"onload", false}, LinkCase{"https://example.com/'x'", false},
                      LinkCase{"https://example.com/;reboot", false}, LinkCase{"https://example.com/$(reboot)", false},
                      LinkCase{"https://example.com/`id`", false}, LinkCase{"https://example.com/|cat", false},
                      LinkCase{"https://example.com/>out", false}, LinkCase{"https://example.com/\\x", false},
                      LinkCase{"https://example.com/%zz", false}, LinkCase{"https://example.com/%4", false},
                      LinkCase{"http://", false}, LinkCase{"https:///path", false}, LinkCase{"https://?q", false},
                      LinkCase{"https://user@evil.example", false}, LinkCase{"https://-oProxyCommand=x", false},
                      LinkCase{"-https://example.com", false}, LinkCase{" https://example.com", false},
                      LinkCase{"", false}, LinkCase{"https://ex\xc3\xa4mple.com", false},
                      // A NUL would end the opener's argument early: what opened is not what was checked.
                      LinkCase{"https://example.com/a\0b"s, false},
                      LinkCase{"https://[::1\0x]/"s, false},
                      LinkCase{"https://1.2.3.4\0x/"s, false},
                      // The host is a name, an IPv4 address or a bracketed IPv6 address, with an
                      // optional numeric port.
                      LinkCase{"https://[[[::::]]]:::/", false}, LinkCase{"https://[::1]:8080/x", true},
                      LinkCase{"https://[2001:db8::7]", true}, LinkCase{"https://[2001:db8::7", false},
                      LinkCase{"https://[::1]x/", false}, LinkCase{"https://[]/", false},
                      LinkCase{"https://[example.com]/", false}, LinkCase{"https://::1/", false},
                      LinkCase{"https://192.168.0.1/a", true}, LinkCase{"https://192.168.0.1:80", true},
                      LinkCase{"https://192.168.0.256/", false}, LinkCase{"https://1.2.3/", false},
                      LinkCase{"https://example.com:", false}, LinkCase{"https://example.com:0", false},
                      LinkCase{"https://example.com:65536", false}, LinkCase{"https://example.com:80:80", false},
                      LinkCase{"https://example.com:8o", false}, LinkCase{"https://example..com", false},
                      LinkCase{"https://example.com./", true}, LinkCase{"https://a-.example.com", false},
                      LinkCase{"https://" + std::string(64, 'a') + ".com", false},
                      LinkCase{"https://play-store.example.co.uk:443/apps?id=1", true}));

TEST(LinkOpener, RecordsOpenedAndRefusedLinks) {
    rstest::TestApp app = emptyApp();
    EXPECT_TRUE(app.engine().links().open("https://example.com/privacy"));
    // A refused link returns false but still leaves a trace entry, marked with "refused: " before
    // the text.
    EXPECT_FALSE(app.engine().links().open("javascript:alert(1)"));
    EXPECT_EQ(app.traced("url"),
              (std::vector<std::string>{"https://example.com/privacy", "refused: javascript:alert(1)"}));
}

#ifndef __EMSCRIPTEN__  // the web opens links with window.open; no process is started
// The desktop's opener gets the link as its one argument, never through a shell: a stand-in
// opener on PATH writes down how many arguments it got and the first.
TEST(LinkOpener, PassesTheLinkAsOneArgumentWithoutAShell) {
    rstest::TempDir bin;
    const auto out = bin.path() / "args.txt";
    // The script writes to a temporary name and then renames it, so the wait loop below cannot see
    // the output file before both lines are in it.
    const auto opener = bin.write("xdg-open",
                                  "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > \"$RAILSITE_TEST_ARGS.tmp\"\n"
                                  "mv \"$RAILSITE_TEST_ARGS.tmp\" \"$RAILSITE_TEST_ARGS\"\n");
    ::chmod(opener.c_str(), 0755);
    // Copied into a string before setenv runs, since the pointer from getenv may not stay valid
    // after the variable changes. The old value is also kept on the new PATH, where the script
    // finds mv.
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", (bin.path().string() + ":" + oldPath).c_str(), 1);
    ::setenv("RAILSITE_TEST_ARGS", out.c_str(), 1);
    {
        rstest::TestApp app = emptyApp();
        app.engine().links().launch = true;
        EXPECT_TRUE(app.engine().links().open("https://example.com/?a=1&b=2"));
        // The opener runs on its own; give it a moment to write (no timing is asserted).
        for (int i = 0; i < 500 && !std::filesystem::exists(out); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::setenv("PATH", oldPath.c_str(), 1);
    ::unsetenv("RAILSITE_TEST_ARGS");
    // If the opener never ran, the loop gives up after 500 waits of 10 ms, about five seconds; the
    // file is then missing, both strings stay empty and the checks fail.
    std::ifstream in(out);
    std::string count, first;
    std::getline(in, count);
    std::getline(in, first);
    EXPECT_EQ(count, "1");
    EXPECT_EQ(first, "https://example.com/?a=1&b=2");
}
#endif

TEST(DebugConsole, LinesReachTheTrace) {
    rstest::TestApp app = emptyApp();
    app.engine().debugLog("Level Complete");
    EXPECT_EQ(app.traced("console"), (std::vector<std::string>{"Level Complete"}));
}

TEST(DebugConsole, StderrGetsEachLineOnceWithTheCountOfItsRepeats) {
    rstest::TempDir dir;
    std::ostringstream err;
    // std::cerr writes into a local buffer from here on, so the old one must be put back before
    // err goes out of scope.
    std::streambuf* saved = std::cerr.rdbuf(err.rdbuf());
    {
        // The last option turns on the echo to stderr. The inner block matters: a repeat count is
        // known only when a different line comes or the engine ends, so the final count appears
        // when the engine is destroyed.
        rs::Engine echoing(rs::Engine::Options{{}, nullptr, dir.path() / "save", true});
        // The first of the 48 is printed and the other 47 are only counted, until "Time: 0" brings
        // the count out.
        for (int i = 0; i < 48; ++i) echoing.debugLog("Time: 1");
        echoing.debugLog("Time: 0");
        // Only neighbouring lines are folded together, so "Time: 1" is printed anew after "Time:
        // 0".
        echoing.debugLog("Time: 1");
        echoing.debugLog("");
        // Empty lines fold like others: one blank line, then a count of 1. The trace does no
        // folding, so it holds 48 + 1 + 1 + 2 = 52 entries.
        echoing.debugLog("");
        // Every line still reaches the trace.
        EXPECT_EQ(std::count_if(echoing.trace().entries().begin(), echoing.trace().entries().end(),
                                [](const rs::TraceEntry& e) { return e.kind == "console"; }),
                  52);
    }
    std::cerr.rdbuf(saved);
    EXPECT_EQ(err.str(),
              "Time: 1\n  (the line above came 47 more times)\nTime: 0\nTime: 1\n\n  (the line above came 1 more time)\n");
}

TEST(Quit, IsRecordedAndReported) {
    rstest::TestApp app = emptyApp();
    EXPECT_FALSE(app.engine().quitRequested());
    // quit only raises a flag and records the request; the engine stays usable, as the calls after
    // it show.
    app.engine().quit();
    EXPECT_TRUE(app.engine().quitRequested());
    EXPECT_EQ(app.traced("quit").size(), 1u);
}

}  // namespace

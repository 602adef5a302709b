// The scenario runner, run in-process over a small content folder whose behaviour comes from
// one probe script defined here.
#include <gtest/gtest.h>

#include "app/capture.hpp"
#include "app/scenario.hpp"
#include "engine/audio.hpp"
#include "engine/script.hpp"
#include "engine/store.hpp"
#include "engine/services.hpp"
#include "support/test_app.hpp"

namespace {

// Does one visible thing per method, so a scenario can see each command take effect.
class ScenarioProbe : public rs::Script {
public:
    // Running total kept by Add. It is not read back from the store when a scene loads, so a probe
    // made after a kill counts from 0 again.
    int count = 0;
    // No probe method reads this; it gives `set` and `expect field` a fractional number to work
    // on, including the value 1e40, which lies beyond what a float can hold and must be refused.
    float speed = 0;
    // Becomes part of the line start() prints, so a scenario can tell from the console which label
    // was in place when the set-up ran.
    std::string label;
    // The content points it at Panel. A scenario may give it another object's path or null, and
    // null makes ShowTarget raise the fault "field 'target' refers to nothing".
    rs::Ref<rs::GameObject> target;
    /// Creation-time set-ups of probes in this run of the program.
    static rs::ClassValue<int> runs;

    // Counts this creation in the class-wide value and prints the label as it stands now. A label
    // set before the load must therefore already be in the field here: the start-state test
    // expects "probe early started", not "probe main started".
    void start() override {
        ++runs;
        debugLog("probe " + label + " started");
    }
    // One tick per frame makes frame counts visible to scenarios. The back key prints only when it
    // goes from up to down, since backSeen is refreshed after the check; a key held over several
    // frames gives one line.
    void update() override {
        ++ticks;
        if (input().backKeyHeld && !backSeen) debugLog("back");
        backSeen = input().backKeyHeld;
    }
    // Leaves a trace of an orderly ending in the store, which outlives the scene. After a restart
    // the scenario finds "ended" at 1, while after a kill it must be absent.
    void onDestroy() override { store().setInt("ended", 1); }

    // The content's buttons call this with a fixed word, so the console shows which widget event
    // fired and how often.
    void Say(std::string line) { debugLog(line); }
    // Stores the new total rather than the amount added, so Add 5 on a fresh probe leaves 5 in the
    // store, and a later Add 2 on another fresh probe leaves 2, not 7.
    void Add(int n) {
        count += n;
        store().setInt("count", count);
    }
    // Also the target of the slider's onValueChanged, whose content entry gives no "arg": the
    // slider's own value arrives here. Sliding to 1.5 sets the time scale to 1.5, and sliding to 9
    // stops at maxValue and sets 2.
    void Scale(float s) { setTimeScale(s); }
    // Follows the reference without checking it first; the services scenario relies on this to
    // provoke a fault it can then expect.
    void ShowTarget(bool on) { target->setActive(on); }
    void Emit(std::string name) { analytics().logEvent(name); }
    void Banner() { ads().showTopLeftBanner(); }
    // Hands the address on unchecked, so that what a scenario sees is the engine's own decision:
    // an https link is recorded as opened, a javascript one as "refused: " and the address.
    void Open(std::string url) { openURL(url); }
    // Leaves a request that scenarios can count. The scenario goes on afterwards, which is how two
    // calls can be followed by `expect quit 2`.
    void Quit() { quitApplication(); }
    void Pause(bool on) { audio().paused = on; }
    // The wait follows the time scale. At 0.5, the first `run 1` covers half of the second being
    // waited for and prints nothing; the next `run 1` completes it and the line appears.
    rs::Sequence Later() {
        co_await wait(1.0f);
        debugLog("later");
    }

    // Content and scenario lines reach members by the names given here. The order of the fields
    // matters too: the malformed-line test quotes the list "count, speed, label, target, ticks",
    // which follows the order below and leaves out the class-wide value.
    static void describe(rs::TypeBuilder<ScenarioProbe>& t) {
        t.field("count", &ScenarioProbe::count);
        t.field("speed", &ScenarioProbe::speed);
        t.field("label", &ScenarioProbe::label);
        t.field("target", &ScenarioProbe::target);
        // Registered as private, so `expect field` can read it while `set` is turned down as
        // working state.
        t.privateField("ticks", &ScenarioProbe::ticks);
        // Belongs to the class and not to one probe, so scenarios use `expect class` and `set
        // class` without a path; the plain `set` on an object is refused with a hint to that form.
        t.classField("runs", &ScenarioProbe::runs);
        t.method("Say", &ScenarioProbe::Say);
        t.method("Add", &ScenarioProbe::Add);
        t.method("Scale", &ScenarioProbe::Scale);
        t.method("ShowTarget", &ScenarioProbe::ShowTarget);
        t.method("Emit", &ScenarioProbe::Emit);
        t.method("Banner", &ScenarioProbe::Banner);
        t.method("Open", &ScenarioProbe::Open);
        t.method("Quit", &ScenarioProbe::Quit);
        t.method("Pause", &ScenarioProbe::Pause);
        t.method("Later", &ScenarioProbe::Later);
    }

private:
    // Frames this probe has been updated for. With the usual frame of 0.02 s, one second of play
    // brings it to 50.
    int ticks = 0;
    // Whether the back key was down at the previous update; it must keep its value between frames
    // for the check in update() to find the moment of pressing.
    bool backSeen = false;
};
// Starts at 0 in each new run. A scenario file that loads nothing reads 0, and after a restart or
// a kill the one new probe brings it to 1, whatever was set before.
rs::ClassValue<int> ScenarioProbe::runs{0};
RAILSITE_SCRIPT(ScenarioProbe)

const char* kScenes = R"({ "scenes": [
    { "name": "Main", "file": "main.json" },
    { "name": "Other", "file": "other.json" } ] })";

// Builds one entry of a widget's event list that calls Say on the probe. The text goes into the
// JSON without escaping, so it must contain no quotes or backslashes.
std::string say(const char* line) {
    return std::string(R"({"target": "Probe", "component": "ScenarioProbe", "method": "Say", "arg": ")") + line +
           "\"}";
}

// The tests depend on details here: the text "hi there", the slider's limit of 2, the quarter turn
// of Box, and a path follower that starts switched off with speed 2. It is a std::string, unlike
// the other scenes, because the say() entries are joined in.
const std::string kMain = R"({
  "materials": { "red": [1, 0, 0, 1] },
  "objects": [
    { "name": "Probe", "components": [ { "type": "ScenarioProbe", "label": "main", "target": "Panel" } ] },
    { "name": "Panel", "children": [ { "name": "Label", "components": [ { "type": "Text", "text": "hi there" } ] } ] },
    { "name": "Canvas", "children": [
      { "name": "Ok", "components": [ { "type": "Button", "onClick": [ )" + say("clicked") + R"( ] } ] },
      { "name": "Locked", "components": [ { "type": "Button", "interactable": false, "onClick": [ )" + say("locked") + R"( ] } ] },
      { "name": "Hold", "components": [ { "type": "HoldButton", "onPress": [ )" + say("down") + R"( ], "onRelease": [ )" + say("up") + R"( ] } ] },
      { "name": "Speed", "components": [ { "type": "Slider", "maxValue": 2,
          "onValueChanged": [ { "target": "Probe", "component": "ScenarioProbe", "method": "Scale" } ] } ] } ] },
    { "name": "Box", "position": [1, 2, 3], "rotation": [0, 90, 0], "components": [ { "type": "MeshRenderer", "material": "red" } ] },
    { "name": "Sound", "components": [ { "type": "AudioSource", "clip": "horn" } ] },
    { "name": "Train", "components": [ { "type": "PathFollower", "enabled": false, "speed": 2, "points": [[0, 0, 0], [50, 0, 0]] },
        { "type": "Animator", "parameters": ["Walk"] } ] }
  ] })";

// Gives `load 1` and `expect scene` a second scene to tell from Main. Build indexes count from 0
// in the order of kScenes, so this one is 1 and index 7 does not exist.
const char* kOther = R"({ "objects": [ { "name": "Thing" } ] })";

// What one call of the runner gave back, with the printed text kept so that a failing check can
// show the whole trace.
struct SimResult {
    // 0 when the files passed, 1 when an expectation failed, 2 when a line was malformed or a step
    // could not be carried out. With both kinds of failure among the files, 2 wins.
    int status;
    std::string out;
};

// Gives each test its own folder with the two-scene content and runs scenario text over it. Tests
// then judge the exit status and the printed lines, not the runner's internals.
class ScenarioRunner : public ::testing::Test {
protected:
    // GoogleTest makes a new fixture object for each test, so the content is written afresh and
    // what one test changes on disk does not reach another.
    void SetUp() override {
        dir.write("content/scenes.json", kScenes);
        dir.write("content/main.json", kMain);
        dir.write("content/other.json", kOther);
    }
    // Runs scenario files {name, text} in order.
    SimResult sim(const std::vector<std::pair<std::string, std::string>>& files, bool quiet = false) {
        railsite::SimOptions o;
        o.contentDir = dir.path() / "content";
        o.quiet = quiet;
        // The files are handed over in the order given, which the closing counts and the test for
        // leftovers between files depend on. A second sim() in the same test writes the same name
        // again.
        for (auto& [name, text] : files) o.scenarios.push_back(dir.write(name, text));
        // The capture has to be in place before the runner starts printing, and its text is taken
        // while it is still alive.
        rstest::CaptureOutput capture;
        const int status = railsite::runScenarios(o);
        return {status, capture.out()};
    }
    // Shorthand for a single file, always under the name s.scn; that is why file() defaults to the
    // same name.
    SimResult sim(const std::string& text) { return sim({{"s.scn", text}}); }
    // The full path in the form the runner prints before a line number, for building the expected
    // messages.
    std::string file(const char* name = "s.scn") const { return (dir.path() / name).string(); }

    rstest::TempDir dir;
};

// One scenario that must pass from start to end. The family name serves only to label a failure,
// since the text itself is long.
struct Passing {
    const char* family;
    const char* text;
};

// Each block of text is a scenario that checks its own effects with `expect` lines, so the C++
// side needs to look only at the status and the closing line. A wrong effect shows up as a FAIL
// line in the printed trace.
TEST_F(ScenarioRunner, EachCommandFamilyDoesWhatItSays) {
    // Ticks trace the timing: 3 frames, then two of 0.5 s in `run 1` make 5, and `frames 4` makes
    // 9. Angles compare round the circle, so 449.999 matches 90 and 360 matches 0 within 0.01.
    // Position 5.004 is within 0.01 of 5. After `mark`, earlier events, adverts and faults no
    // longer count, which is why `expect event A 0` holds although A was sent.
    const Passing cases[] = {
        {"loading and time", R"(
            load Main
            expect scene Main
            load 1
            expect scene Other
            load Main
            run 0.05            # three frames of 0.02
            expect field Probe ScenarioProbe.ticks 3
            step 0.5
            run 1
            expect field Probe ScenarioProbe.ticks 5
            frames 4
            expect field Probe ScenarioProbe.ticks 9
            timescale 0.5
            expect timescale 0.5
            call Probe ScenarioProbe.Later
            run 1
            expect no console later
            run 1
            expect console later)"},
        {"widgets", R"(
            load Main
            press Canvas/Ok
            expect console clicked 1
            press Canvas/Locked
            expect no console locked
            expect interactable Canvas/Locked false
            hide Canvas
            press Canvas/Ok
            expect console clicked 1
            show Canvas
            hold Canvas/Hold
            expect console down
            expect no console up
            release Canvas/Hold
            expect console up
            slide Canvas/Speed 1.5
            expect timescale 1.5
            expect field Canvas/Speed Slider.value 1.5
            slide Canvas/Speed 9
            expect timescale 2)"},
        {"calls, fields and class-wide values", R"(
            load Main
            call Probe ScenarioProbe.Say "said with blanks"
            expect console "said with blanks"
            call Probe ScenarioProbe.Add 4
            expect field Probe ScenarioProbe.count 4
            call Probe ScenarioProbe.Scale 0.25
            expect timescale 0.25
            call Probe ScenarioProbe.ShowTarget false
            expect hidden Panel
            call Probe ScenarioProbe.ShowTarget true
            set Probe ScenarioProbe.label "a # is no comment inside JSON"   # but this is
            expect field Probe ScenarioProbe.label "a # is no comment inside JSON"
            set Probe ScenarioProbe.speed 0.1
            expect field Probe ScenarioProbe.speed 0.10
            expect field Probe ScenarioProbe.speed 0.1004 within 0.001
            set Probe ScenarioProbe.target "Panel/Label"
            expect field Probe ScenarioProbe.target Panel/Label
            set Box MeshRenderer.material "red"
            expect class ScenarioProbe.runs 1
            set class ScenarioProbe.runs 7
            expect class ScenarioProbe.runs 7)"},
        {"objects and transforms", R"(
            load Main
            expect shown Panel/Label
            hide Panel
            expect hidden Panel/Label
            expect text Panel/Label "hi there"
            show Panel
            expect missing Panel/Nothing
            expect position Box 1 2 3
            expect angles Box 0 90 0
            expect angles Box 0 449.999 360 within 0.01
            place Box at 4 5 6
            expect position Box 4 5.004 6 within 0.01
            place Probe on Box
            expect position Probe 4 5 6
            expect color Box 1 0 0 1
            expect enabled Box MeshRenderer true
            disable Box MeshRenderer
            expect enabled Box MeshRenderer false
            enable Box MeshRenderer
            expect enabled Box MeshRenderer true
            expect playing Sound true
            key back down
            frames 1
            expect console back
            key back up)"},
        {"store, services and the mark", R"(
            store set Level_No 3
            expect store Level_No 3
            expect store Other absent
            load Main
            call Probe ScenarioProbe.Emit A
            call Probe ScenarioProbe.Banner
            call Probe ScenarioProbe.Open "https://example.com/privacy"
            call Probe ScenarioProbe.Open "file:///etc/passwd"
            expect url "https://example.com/privacy"
            expect event A
            expect events A
            expect ads "show top-left banner"
            call Probe ScenarioProbe.ShowTarget true
            set Probe ScenarioProbe.target null
            call Probe ScenarioProbe.ShowTarget true
            expect fault "field 'target' refers to nothing"
            mark
            expect events
            expect ads
            expect no fault
            call Probe ScenarioProbe.Emit B
            call Probe ScenarioProbe.Emit C
            expect events B C
            expect event A 0
            call Probe ScenarioProbe.Pause true
            expect audio paused
            call Probe ScenarioProbe.Quit
            expect quit)"},
    };
    // Each family is run by its own sim() call, so a failure in one does not hide the results of
    // the others.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.family);
        const SimResult r = sim(c.text);
        EXPECT_EQ(r.status, 0) << r.out;
        EXPECT_EQ(rstest::lastLine(r.out), "1 passed, 0 failed");
    }
}

// The load and the probe's set-up are stamped 0.000 because no frame has been played yet; `run 1`
// then moves the stamp to 1.000.
TEST_F(ScenarioRunner, TracePrintsCommandsAndWhatHappenedStampedWithGameTime) {
    const SimResult r = sim("load Main\nrun 1\npress Canvas/Ok\n");
    EXPECT_NE(r.out.find("[   0.000] > load Main\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("[   0.000] scene   Main\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("[   0.000] console probe main started\n"), std::string::npos) << r.out;
    // Both lines are searched for as one string, so this also checks that the click's console line
    // comes directly after the command that caused it.
    EXPECT_NE(r.out.find("[   1.000] > press Canvas/Ok\n[   1.000] console clicked\n"), std::string::npos) << r.out;
}

// Also used for the timed and ordered expectations, where the failing line is again the third.
struct Failing {
    const char* text;  // the failing expectation is on line 3
    const char* fail;  // what the FAIL line says after "file:3: "
};

TEST_F(ScenarioRunner, AFailedExpectationEndsTheFileNamingLineAndWhatWasSeen) {
    const Failing cases[] = {
        {"load Main\n\nexpect text Panel/Label bye\n", R"(expected the text "bye" on Panel/Label — saw "hi there")"},
        {"load Main\n#\nexpect shown Nope\n",
         R"(expected Nope shown — saw no object at Nope (the scene has no top-level object "Nope"))"},
        {"load Main\nhide Panel\nexpect shown Panel/Label\n", "expected Panel/Label shown — saw it hidden with its parent Panel"},
        {"store set K 2\n\nexpect store K 3\n", R"(expected the store to hold 3 under "K" — saw 2)"},
        {"load Main\npress Canvas/Ok\nexpect console clicked 2\n", R"(expected the console line "clicked" 2 times since the mark — saw it 1 time)"},
        {"load Main\ncall Probe ScenarioProbe.Emit A\nexpect events B\n", R"(expected the events "B" since the mark — saw "A")"},
        // Whole numbers compare exactly, though their six-digit printed forms agree.
        {"load Main\nset Probe ScenarioProbe.count 1234567\nexpect field Probe ScenarioProbe.count 1234568\n",
         "expected ScenarioProbe.count on Probe = 1234568 — saw 1234567"},
        {"load Main\nplace Box at 0 0 0\nexpect position Box 0 0.5 0\n", "expected Box at 0 0.5 0 within 0.01 — saw 0 0 0"},
        {"load Main\ncall Probe ScenarioProbe.Open \"javascript:alert(1)\"\nexpect url \"javascript:alert(1)\"\n",
         R"x(expected the link "javascript:alert(1)" opened since the mark — saw "refused: javascript:alert(1)")x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The added command would print "after" if the runner carried on past the failure; its
        // absence from the trace is checked below.
        const SimResult r = sim(std::string(c.text) + "call Probe ScenarioProbe.Say after\n");
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.out.find("FAIL " + file() + ":3: " + c.fail + "\n"), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("console after"), std::string::npos) << "the file went on after its failure";
        EXPECT_EQ(rstest::lastLine(r.out), "0 passed, 1 failed");
    }
}

// The first lines come before any load, so they are held back and applied while Main is being
// created. Panel/Label then has its own flag apart from its parent's: shown itself, yet hidden
// while Panel is hidden. The `at` lines are written before `run 2` and wait for it to play through
// their times. No time passes before Later is called, so its line is due at 1 s, when the probe
// has had 50 updates.
TEST_F(ScenarioRunner, AuthoringAidsSeeWhatTheyNameAndTheStartStateIsThereBeforeCreation) {
    const SimResult r = sim(R"(
        # Start state: given before the load, in place before the probe's set-up runs.
        set Probe ScenarioProbe.label "early"
        hide Panel/Label
        disable Box MeshRenderer
        load Main
        expect console "probe early started"
        expect own hidden Panel/Label
        expect enabled Box MeshRenderer false
        show Panel/Label
        hide Panel
        expect own shown Panel/Label
        expect hidden Panel/Label
        expect follower Train off
        enable Train PathFollower
        expect follower Train on
        expect follower Train unpaused
        call Train PathFollower.pause 1
        expect follower Train paused
        expect follower Train speed 2
        call Train PathFollower.setSpeed 3.5
        expect follower Train speed 3.5
        expect animator Train Walk false
        volume 0.5
        expect volume 0.5
        controlstyle 1
        expect controlstyle 1
        expect sound horn 1
        expect sound Sound
        expect no sound beep
        call Probe ScenarioProbe.Open "https://example.com/a"
        call Probe ScenarioProbe.Open "https://example.com/a"
        expect url "https://example.com/a" 2
        expect no quit
        call Probe ScenarioProbe.Quit
        call Probe ScenarioProbe.Quit
        expect quit 2
        call Probe ScenarioProbe.Emit A
        call Probe ScenarioProbe.Emit B
        call Probe ScenarioProbe.Emit C
        expect events in order A C
        call Probe ScenarioProbe.Banner
        call Probe ScenarioProbe.Banner
        expect ads in order "show top-left banner" "show top-left banner"
        # Timed checks: each on the first frame at or after its time.
        call Probe ScenarioProbe.Later
        at 0.5 expect no console later
        at 1 expect console later
        at 1 expect field Probe ScenarioProbe.ticks 50
        run 2)");
    EXPECT_EQ(r.status, 0) << r.out;
    // The stamp shows that the waiting check was made when its time came, not at the end of the
    // two seconds.
    EXPECT_NE(r.out.find("[   1.000] > at 1 expect console later\n"), std::string::npos) << r.out;
}

// A timed check keeps its own line number even though a later line moves the clock. If the file or
// the run ends first, that is a failure too: 0.1 s and then 1 s of play reach 1.1 s, short of the
// 5 s awaited. Ordered checks say how far the sequence got before a name was missing.
TEST_F(ScenarioRunner, TimedAndOrderedExpectationsSayWhatTheyMissed) {
    const Failing cases[] = {
        {"load Main\nrun 0.1\nat 0.5 expect console never\nrun 1\n",
         R"(expected the console line "never" since the mark at 0.5 s — saw only "probe main started")"},
        {"load Main\nrun 0.1\nat 5 expect console never\nrun 1\n", "expected game time to reach 5 s — saw the file end at 1.1 s"},
        {"load Main\n\nat 5 expect console never\nrestart\n", "expected game time to reach 5 s — saw this run end at 0 s"},
        {"load Main\ncall Probe ScenarioProbe.Emit B\nexpect events in order A B\n",
         R"(expected the events "A" "B" in this order since the mark — saw no "A" among "B")"},
        {"load Main\ncall Probe ScenarioProbe.Emit A\nexpect events in order A B\n",
         R"(expected the events "A" "B" in this order since the mark — saw them up to "A", then no "B" among "A")"},
        {"load Main\nrun 1\nexpect sound horn 2\n", R"(expected the sound "horn" played 2 times since the mark — saw it 1 time)"},
        {"load Main\ncall Probe ScenarioProbe.Quit\nexpect no quit\n", "expected no request to quit in this run — saw one"},
        {"load Main\nhide Panel\nexpect own hidden Panel/Label\n", "expected Panel/Label's own flag hidden — saw shown"},
        {"load Main\n\nexpect follower Train speed 3\n", "expected the path follower on Train speed 3 — saw 2"},
        {"load Main\n\nexpect animator Train Walk true\n", R"(expected the animator boolean "Walk" on Train true — saw false)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const SimResult r = sim(c.text);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.out.find("FAIL " + file() + ":3: " + c.fail + "\n"), std::string::npos) << r.out;
    }
    // A start state that names nothing fails at the load, naming its own line.
    const SimResult r = sim("show Nothing\nload Main\n");
    // Status 2, not 1: a start state without its object is a step that could not be carried out,
    // not an expectation that turned out false.
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.out.find(file() + ":1: show Nothing: (start state of scene Main) no object at Nothing"), std::string::npos)
        << r.out;
    // A time that has passed cannot be waited for.
    const SimResult late = sim("load Main\nrun 1\nat 0.5 expect shown Panel\n");
    // After `run 1` the clock stands at 1 s, so 0.5 s lies behind it and the line is refused at
    // once instead of waiting.
    EXPECT_EQ(late.status, 2);
    EXPECT_NE(late.out.find(file() + ":3: at 0.5 expect shown Panel: game time 0.5 s has passed already (it is 1 s)"),
              std::string::npos)
        << late.out;
}

// A bad line and the complaint it must bring, used both for lines refused before the run and for
// steps that fail during it.
struct Malformed {
    const char* line;
    const char* message;
};

// The bad lines go into one file, and a single run must report each of them under its own number.
// Reading the whole file before playing makes this possible; a runner that stopped at the first
// mistake would miss the rest.
TEST_F(ScenarioRunner, MalformedLinesAreAllReportedAndNothingRuns) {
    // Near misses are answered with a suggestion, while a name close to nothing, such as zzz, gets
    // the list of fields. Columns count from 1: in `expect text Panel/Label "open` the 24
    // characters before the quote put it at column 25.
    const Malformed cases[] = {
        {"prss Canvas/Ok", "unknown command 'prss' (did you mean 'press'?)"},
        {"press", "usage: press PATH"},
        {"run soon", "SECONDS must be a number, saw 'soon'"},
        {"run -1", "SECONDS must be 0 or more"},
        {"frames 2.5", "N must be a whole number of frames, 0 or more; saw '2.5'"},
        {"expect text Panel/Label \"open", "the quote opened at column 25 is never closed"},
        {"expect shwn Panel", "unknown expectation 'expect shwn' (did you mean 'shown'?)"},
        {"expect field Probe ScenarioProbe.cont 3", "ScenarioProbe has no field 'cont' (did you mean 'count'?)"},
        {"expect field Probe ScenarioProbe.count 3 within x", "TOL must be a number, saw 'x'"},
        {"expect field Probe ScenarioProbe.zzz 3",
         "ScenarioProbe has no field 'zzz' (its fields: count, speed, label, target, ticks)"},
        {"expect class ScenarioProbe.count 3",
         "ScenarioProbe.count is not class-wide; use expect field PATH ScenarioProbe.count VALUE"},
        {"expect class ScenarioProbe.rnus 3", "ScenarioProbe has no class-wide value 'rnus' (did you mean 'runs'?)"},
        {"enable Box MeshRender", "unknown component type 'MeshRender' (did you mean 'MeshRenderer'?)"},
        {"call Probe ScenarioProbe.Add many", "ScenarioProbe.Add takes a whole number as ARG, saw 'many'"},
        {"call Probe ScenarioProbe.Banner now", "ScenarioProbe.Banner takes no argument"},
        {"call Probe ScenarioProbe.Pause", "ScenarioProbe.Pause takes true or false as ARG"},
        {"set Probe ScenarioProbe.label hello",
         "VALUE must be written as in content, in JSON: 3, true, \"text\", [1, 2, 3]; saw 'hello'"},
        {"set Probe ScenarioProbe.ticks 3", "ScenarioProbe.ticks is working state; a scenario sets only what content may set"},
        {"set Probe ScenarioProbe.runs 3", "ScenarioProbe.runs is class-wide; use set class ScenarioProbe.runs VALUE"},
        {"store set Level_No three", "the store keeps whole numbers (32-bit); saw 'three'"},
        {"expect store Level_No maybe", "expect store takes a whole number or absent, saw 'maybe'"},
        {"key front down", "usage: key back down, or key back up"},
        {"place Box near Probe", "usage: place PATH at X Y Z, or place PATH on OTHER"},
        {"load \"\"", "SCENE must name a scene or give a build index; saw \"\""},
        {"restart-after-kill \"\"", "SCENE must name a scene or give a build index; saw \"\""},
        {"kill \"\"", "SCENE must name a scene or give a build index; saw \"\""},
        {"restart \"\"", "SCENE must name a scene or give a build index; saw \"\""},
        {"at soon expect shown Panel", "T must be a number, saw 'soon'"},
        {"at 3 press Canvas/Ok", "usage: at T expect ..."},
        {"expect events in order", "usage: expect events in order \"A\" \"B\" ..."},
        {"expect follower Train moving", "usage: expect follower PATH on|off|paused|unpaused, or expect follower PATH speed X [within TOL]"},
        {"expect animator Train Walk maybe", "expected true or false, saw 'maybe'"},
        {"volume 2", "the volume is from 0 to 1, saw '2'"},
        {"controlstyle 3", "the control style is 0 (touch buttons), 1 (tilt) or 2 (steering wheel), saw '3'"},
        {"expect own visible Panel", "usage: expect own shown PATH, or expect own hidden PATH"},
        {"expect quit twice", "COUNT must be a whole number, 0 or more; saw 'twice'"},
    };
    std::string text = "load Main\n";
    for (const auto& c : cases) text += std::string(c.line) + "\n";
    const SimResult r = sim(text);
    EXPECT_EQ(r.status, 2);
    int line = 2;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // The line break at the end makes the message match to its last character, so extra words
        // after it would fail the test.
        EXPECT_NE(r.out.find(file() + ":" + std::to_string(line++) + ": " + c.message + "\n"), std::string::npos)
            << r.out;
    }
    EXPECT_EQ(r.out.find("scene   Main"), std::string::npos) << "a malformed file must not run";
    // Failures are counted by file, not by line: many bad lines still make one failed file.
    EXPECT_EQ(rstest::lastLine(r.out), "0 passed, 1 failed");
}

// These lines are well formed, and only the loaded scene or the value's range shows that they
// cannot work. The first such step ends the file, so each case needs a run of its own. For scale,
// 1e40 is far above the largest float, about 3.4e38.
TEST_F(ScenarioRunner, AStepThatCannotBeCarriedOutEndsTheFileAsMalformed) {
    const Malformed cases[] = {
        {"press Canvas/Okk", R"(press Canvas/Okk: no object at Canvas/Okk in scene Main: Canvas has no child "Okk" (did you mean 'Ok'?))"},
        {"press Panel", "press Panel: the object Panel is not a button"},
        {"load Elsewhere", R"(load Elsewhere: no scene named "Elsewhere" in the build (it has "Main" "Other"))"},
        {"load 7", "load 7: no scene has build index 7 (the build has 2, from 0)"},
        {"set Probe ScenarioProbe.target \"Nowhere\"",
         R"(ScenarioProbe.target (object path) refers to "Nowhere", which is not in the scene)"},
        {"set Probe ScenarioProbe.count \"x\"", "ScenarioProbe.count (whole number) must be a whole number"},
        // Refused like `store set`, never wrapped round to 0.
        {"set Probe ScenarioProbe.count 4294967296",
         "ScenarioProbe.count (whole number) must be a whole number from -2147483648 to 2147483647"},
        {"set class ScenarioProbe.runs -9999999999", "must be a whole number from -2147483648 to 2147483647"},
        {"set Probe ScenarioProbe.speed 1e40", "ScenarioProbe.speed (number) must be a number within the range"},
        {"call Box ScenarioProbe.Banner", "call Box ScenarioProbe.Banner: the object Box carries no ScenarioProbe"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const SimResult r = sim(std::string("load Main\n") + c.line + "\n");
        EXPECT_EQ(r.status, 2);
        // The place and the message are looked for separately, because some of the messages leave
        // out the command text printed between them.
        EXPECT_NE(r.out.find(file() + ":2: "), std::string::npos) << r.out;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
    }
    // The same button press that works after a load, given first, to check that the message tells
    // the reader how to begin.
    const SimResult early = sim("press Canvas/Ok\n");
    EXPECT_NE(early.out.find(file() + ":1: press Canvas/Ok: no scene is loaded yet (start with load SCENE)"),
              std::string::npos)
        << early.out;
}

// The count of probe starts goes 1, then 2 with the second load, and back to 1 after the restart
// because class-wide values begin anew. The time scale also returns to 1, while the store keeps 5.
// The click from before the restart is still found, since the mark does not move.
TEST_F(ScenarioRunner, RestartIsANewRunOnTheSameStore) {
    const SimResult r = sim(R"(
        load Main
        call Probe ScenarioProbe.Add 5
        press Canvas/Ok
        load Main                      # a second probe start in this run
        expect class ScenarioProbe.runs 2
        timescale 0
        restart Main
        expect store count 5
        expect store ended 1           # the old scene's ending hooks ran
        expect class ScenarioProbe.runs 1
        expect timescale 1
        expect console clicked         # the mark stays at the start of the file
        restart
        expect scene Main)");
    EXPECT_EQ(r.status, 0) << r.out;
}

// The store keeps what was written before the kill, but the class-wide 9 and the probe's own count
// are gone. The new probe's set-up brings runs to 1, and its Add 2 overwrites the stored 5 with 2.
TEST_F(ScenarioRunner, KillLosesNothingCommittedAndRunsNoEndingHooks) {
    // `kill` alone comes back to the scene that was loaded, and the longer command names it; both
    // must leave the same state, so they share one scenario.
    for (const char* command : {"kill", "restart-after-kill Main"}) {
        SCOPED_TRACE(command);
        const SimResult r = sim(std::string(R"(
            load Main
            call Probe ScenarioProbe.Add 5
            set class ScenarioProbe.runs 9
            )") + command + R"(
            expect store count 5
            expect store ended absent
            expect class ScenarioProbe.runs 1
            expect scene Main
            call Probe ScenarioProbe.Add 2
            expect store count 2)");
        EXPECT_EQ(r.status, 0) << r.out;
    }
}

// The files go through one call of the runner, so anything left over would show: two.scn must not
// find the K that one.scn stored, and must read 0 probe starts.
TEST_F(ScenarioRunner, EveryFileStartsEmptyAndTheClosingLineCountsFiles) {
    const std::vector<std::pair<std::string, std::string>> files = {
        {"one.scn", "store set K 1\nexpect store K 1\n"},
        {"two.scn", "expect store K absent\nexpect class ScenarioProbe.runs 0\n"},
        {"three.scn", "load Main\nexpect text Panel/Label nope\n"},
        {"four.scn", "load Main\nload\n"},
    };
    const SimResult r = sim(files);
    // three.scn fails an expectation and four.scn has a malformed line; the malformed one decides
    // the status.
    EXPECT_EQ(r.status, 2) << r.out;
    EXPECT_NE(r.out.find("PASS " + file("two.scn") + "\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("FAIL " + file("three.scn") + ":2: "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(file("four.scn") + ":2: usage: load SCENE\n"), std::string::npos) << r.out;
    EXPECT_EQ(rstest::lastLine(r.out), "2 passed, 2 failed");

    // The same passing and failing files without the malformed one, to show that the status then
    // drops to 1.
    const SimResult onlyFailed = sim({files[0], files[2]});
    EXPECT_EQ(onlyFailed.status, 1);
    EXPECT_EQ(rstest::lastLine(onlyFailed.out), "1 passed, 1 failed");
}

// The whole output is compared, not searched, so a PASS line for ok.scn or any line of the trace
// would break the test.
TEST_F(ScenarioRunner, QuietPrintsOnlyFailuresAndTheClosingLine) {
    const SimResult r = sim({{"ok.scn", "load Main\nrun 1\n"}, {"bad.scn", "load Main\nexpect scene Other\n"}}, true);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "FAIL " + file("bad.scn") + ":2: expected scene Other — saw scene Main\n1 passed, 1 failed\n");
}

// Two different causes, a missing scenario file and a missing content folder, must both end in
// status 2 with the file counted as failed.
TEST_F(ScenarioRunner, UnreadableFilesAndContentAreReportedAsMalformed) {
    railsite::SimOptions o;
    o.contentDir = dir.path() / "content";
    o.scenarios = {dir.path() / "absent.scn"};
    {
        // The inner block ends this capture before the second one starts, so the second holds the
        // output of its own run alone.
        rstest::CaptureOutput capture;
        EXPECT_EQ(railsite::runScenarios(o), 2);
        EXPECT_EQ(capture.out(), (dir.path() / "absent.scn").string() + ": cannot be read (no such file)\n0 passed, 1 failed\n");
    }
    // Now the scenario file exists and the content folder does not, so the complaint must name
    // scenes.json instead of the scenario.
    o.contentDir = dir.path() / "no-content";
    o.scenarios = {dir.write("s.scn", "load Main\n")};
    rstest::CaptureOutput capture;
    EXPECT_EQ(railsite::runScenarios(o), 2);
    EXPECT_NE(capture.out().find("scenes.json: cannot be read"), std::string::npos) << capture.out();
    EXPECT_EQ(rstest::lastLine(capture.out()), "0 passed, 1 failed");
}

}  // namespace

// One frame's order, physics ticks in fixed steps, and scaled time with time scale 0.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <utility>

#include "engine/script.hpp"
#include "support/test_app.hpp"

namespace {

// Steps small scenes frame by frame and checks which hooks run, in what order and how often. The
// scripts either append to a log or count their ticks; a test loads a scene, runs frames to reach
// a steady state, clears the log and compares what the next frames leave in it. The logs are
// shared by the whole file, so entries from loading and warm-up frames would show up without that
// clearing. The later tests watch a clock script to see how frame length and time scale drive
// physics ticks, waits and delayed calls.
std::vector<std::string> frLog;

// Splits at white space, so "0 1 new" becomes three entries and the tables can give expected tick
// orders as plain text.
std::vector<std::string> words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// Writes one entry per phase of the frame it takes part in.
class FrPhases : public rs::Script {
public:
    bool loadInLateUpdate = false;
    void fixedUpdate() override { frLog.push_back("physics tick"); }
    void update() override {
        frLog.push_back("update");
        // Without this guard each update would start one more sequence and one more chain of
        // delayed calls, and the log would grow from frame to frame.
        if (begun_) return;
        begun_ = true;
        startSequence(Loop());
        invoke("Tick", 0);
    }
    void lateUpdate() override {
        frLog.push_back("late update");
        if (loadInLateUpdate) loadScene(1);
    }
    void onDisable() override { frLog.push_back("scene ends"); }
    void Tick() {
        frLog.push_back("delayed call");
        // Asks for itself again with no delay. The expected log has one "delayed call" a frame, so
        // a call made from inside a due call must wait for the next frame rather than run in the
        // same pass.
        invoke("Tick", 0);
    }
    rs::Sequence Loop() {
        for (;;) {
            // Gives control back to the engine on each round; without it the loop would never end.
            // Even a wait of 0 resumes once a frame, not repeatedly within one.
            co_await wait(0);
            frLog.push_back("sequence");
        }
    }
    static void describe(rs::TypeBuilder<FrPhases>& t) { t.method("Tick", &FrPhases::Tick); }

private:
    bool begun_ = false;
};
RAILSITE_SCRIPT(FrPhases)

// Counts ticks and watches time; a wait and a delayed call of 0.1 s start at set-up.
class FrClock : public rs::Script {
public:
    int updates = 0;
    int physicsTicks = 0;
    // Starts at -1, which no tick should deliver, so a later 0 proves that update ran with a zero
    // delta.
    float lastDelta = -1;
    bool waitEnded = false;
    bool callRan = false;
    // Both timers start from the same moment, so the tests can expect the sequence and the delayed
    // call to be due in the same frame.
    void start() override {
        startSequence(WaitATenth());
        invoke("Mark", 0.1f);
    }
    void update() override {
        ++updates;
        lastDelta = deltaTime();
    }
    void fixedUpdate() override { ++physicsTicks; }
    void Mark() { callRan = true; }
    rs::Sequence WaitATenth() {
        co_await wait(0.1f);
        waitEnded = true;
    }
    static void describe(rs::TypeBuilder<FrClock>& t) { t.method("Mark", &FrClock::Mark); }
};
RAILSITE_SCRIPT(FrClock)

// Tick hooks declared private, or inherited from a script base, are still called.
class FrPrivateTicks : public rs::Script {
public:
    // One counter for the three hooks: a frame with one physics tick adds 3.
    int ticks = 0;
    static void describe(rs::TypeBuilder<FrPrivateTicks>&) {}

private:
    void update() override { ++ticks; }
    void lateUpdate() override { ++ticks; }
    void fixedUpdate() override { ++ticks; }
};
RAILSITE_SCRIPT(FrPrivateTicks)

class FrInheritedTicks : public FrClock {
public:
    static void describe(rs::TypeBuilder<FrInheritedTicks>&) {}
};
RAILSITE_SCRIPT(FrInheritedTicks)

// Writes its id on every frame tick and physics tick; once asked, adds another of its kind
// to its object from inside its frame tick.
std::vector<std::string> tickLog, fixedLog;

class FrTicker : public rs::Script {
public:
    std::string id;
    bool addOne = false;
    std::function<void()> once;  // run in the next frame tick
    void update() override {
        tickLog.push_back(id);
        // The function is moved out and the member cleared before the call, so it runs once and
        // may itself set a new one. The id is logged first, so a ticker that switches others or
        // itself still has its own tick on record.
        if (once) std::exchange(once, nullptr)();
        if (!addOne) return;
        // Cleared before adding, so that one request gives one new ticker. The new one has the
        // flag off and adds none in turn.
        addOne = false;
        gameObject().addComponent<FrTicker>().id = "new";
    }
    void fixedUpdate() override { fixedLog.push_back(id); }
    static void describe(rs::TypeBuilder<FrTicker>&) {}
};
RAILSITE_SCRIPT(FrTicker)

// Has no tick hook of its own.
class FrStill : public rs::Script {
public:
    static void describe(rs::TypeBuilder<FrStill>&) {}
};
RAILSITE_SCRIPT(FrStill)

struct TickListCase {
    const char* name;
    // Indices into the objects made by the scene builder, which are also the ids of their tickers.
    std::vector<int> destroyed;  // of the objects 0..3, between frames
    // Has to be an index that is not in `destroyed`, since the test writes through that ticker's
    // pointer.
    int adder;                   // the ticker that adds one during the frame after, or -1
    const char* after;           // who ticks in the frame after (one more, "4", joined between)
    const char* next;            // and in the frame after that
};

class TickLists : public ::testing::TestWithParam<TickListCase> {};

TEST_P(TickLists, KeepCreationOrderAsComponentsLeaveAndJoin) {
    const TickListCase& c = GetParam();
    std::vector<rs::GameObject*> objects;
    std::vector<FrTicker*> tickers;
    rstest::TestApp app({[&](rs::Scene& s) {
        for (int i = 0; i < 4; ++i) {
            objects.push_back(&s.addRoot(std::to_string(i)));
            tickers.push_back(&objects.back()->addComponent<FrTicker>());
            tickers.back()->id = std::to_string(i);
        }
    }});
    app.load();
    app.frames(1);
    for (int i : c.destroyed) objects[static_cast<std::size_t>(i)]->destroy();
    // Lets a frame pass with the gaps in place before the next ticker joins, so leaving and
    // joining are not handled in the same step.
    app.frames(1);
    // Made after loading and between frames, so it already ticks in the next frame, behind the
    // older ones.
    app.scene().addRoot("4").addComponent<FrTicker>().id = "4";
    if (c.adder >= 0) tickers[static_cast<std::size_t>(c.adder)]->addOne = true;
    // Runs one frame and returns copies of both logs. They are cleared first, so each result holds
    // the entries of that frame alone.
    const auto frame = [&] {
        tickLog.clear();
        fixedLog.clear();
        app.frames(1);
        return std::pair(tickLog, fixedLog);
    };
    const auto [after, afterFixed] = frame();
    const auto [next, nextFixed] = frame();
    EXPECT_EQ(after, words(c.after));
    EXPECT_EQ(next, words(c.next));
    // A component's physics ticks keep the same order; one added during a frame tick has its
    // first physics tick in the next frame, before its first frame tick.
    EXPECT_EQ(nextFixed, words(c.next));
}

// In the last case 3 is gone and ticker 1 adds "new" to its own object during the frame. The next
// frame reads "0 1 2 4 new": the place follows when a component was made, not which object it sits
// on, so "new" comes after 4 and not after 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, TickLists,
    ::testing::Values(TickListCase{"NoneLeave", {}, -1, "0 1 2 3 4", "0 1 2 3 4"},
                      TickListCase{"FirstLeaves", {0}, -1, "1 2 3 4", "1 2 3 4"},
                      TickListCase{"MiddleOnesLeave", {1, 2}, -1, "0 3 4", "0 3 4"},
                      TickListCase{"LastLeaves", {3}, -1, "0 1 2 4", "0 1 2 4"},
                      TickListCase{"AllLeave", {0, 1, 2, 3}, -1, "4", "4"},
                      TickListCase{"OneAddedDuringThePassWaitsForTheNextFrame", {3}, 1, "0 1 2 4", "0 1 2 4 new"}),
    [](const auto& info) { return std::string(info.param.name); });

// Five tickers, 0 to 4, each on an object of its own, switched off and on between frames or
// from inside a tick: each ticks while it is switched on and shown, in the order they were made.
class TickSwitches;
struct TickSwitchCase {
    const char* name;
    // Plain function pointers, so the lambdas in the table can't capture and are handed the
    // fixture instead. A null pointer skips the step.
    void (*before)(TickSwitches&);  // between frames, a frame before `during`
    void (*during)(TickSwitches&);  // between frames, right before the frame checked
    const char* after;              // who ticks in that frame
    const char* next;               // and in the frame after it
};

class TickSwitches : public ::testing::TestWithParam<TickSwitchCase> {
public:
    // Declared before `app`, whose scene builder fills both vectors. Members are built in this
    // order and destroyed in reverse, so the vectors exist for as long as the app does.
    std::vector<rs::GameObject*> objects;
    std::vector<FrTicker*> tickers;
    rstest::TestApp app;

    TickSwitches()
        : app({[this](rs::Scene& s) {
              for (int i = 0; i < 5; ++i) {
                  objects.push_back(&s.addRoot(std::to_string(i)));
                  tickers.push_back(&objects.back()->addComponent<FrTicker>());
                  tickers.back()->id = std::to_string(i);
                  // Many that never tick lie between the second and the third.
                  if (i == 1)
                      for (int k = 0; k < 40; ++k) s.addRoot("Still").addComponent<FrStill>();
              }
          }}) {
        // Loading runs the builder and the frame lets all five tick once, so each case starts from
        // tickers that are already running.
        app.load();
        app.frames(1);
    }
    FrTicker& t(int i) { return *tickers[static_cast<std::size_t>(i)]; }
    rs::GameObject& o(int i) { return *objects[static_cast<std::size_t>(i)]; }
};

TEST_P(TickSwitches, TickWhileOnInTheOrderTheyWereMade) {
    const TickSwitchCase& c = GetParam();
    if (c.before) c.before(*this);
    app.frames(1);
    if (c.during) c.during(*this);
    // Drops the ids logged by the set-up frames, leaving the one frame that `after` describes.
    tickLog.clear();
    app.frames(1);
    EXPECT_EQ(tickLog, words(c.after));
    tickLog.clear();
    app.frames(1);
    EXPECT_EQ(tickLog, words(c.next));
    EXPECT_TRUE(app.traced("fault").empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TickSwitches,
    ::testing::Values(
        TickSwitchCase{"OffBetweenFramesThenOnAgainInTurn",
                       [](TickSwitches& f) {
                           // A frame runs with 1 and 3 off, then they come back in the opposite
                           // order, 3 before 1. They must still tick in the order they were made,
                           // not in the order they were switched on.
                           f.t(1).setEnabled(false);
                           f.t(3).setEnabled(false);
                       },
                       [](TickSwitches& f) {
                           f.t(3).setEnabled(true);
                           f.t(1).setEnabled(true);
                       },
                       "0 1 2 3 4", "0 1 2 3 4"},
        TickSwitchCase{"OffThenOnAgainFarFromTheOneBefore",
                       [](TickSwitches& f) {
                           f.t(2).setEnabled(false);
                           f.t(3).setEnabled(false);
                       },
                       [](TickSwitches& f) {
                           f.t(2).setEnabled(true);
                           f.t(3).setEnabled(true);
                       },
                       "0 1 2 3 4", "0 1 2 3 4"},
        TickSwitchCase{"OffAndOnAgainBeforeAnyPassSawIt",
                       nullptr,
                       [](TickSwitches& f) {
                           // No frame runs between the two calls, so the ticker must neither lose
                           // its place nor be entered twice.
                           f.t(2).setEnabled(false);
                           f.t(2).setEnabled(true);
                       },
                       "0 1 2 3 4", "0 1 2 3 4"},
        TickSwitchCase{"HiddenThenShownAgain", [](TickSwitches& f) { f.o(0).setActive(false); },
                       [](TickSwitches& f) {
                           // One leaves at the end and one returns at the front in the same gap,
                           // so 0 has to lead again and 4 has to be missing.
                           f.o(4).setActive(false);
                           f.o(0).setActive(true);
                       },
                       "0 1 2 3", "0 1 2 3"},
        TickSwitchCase{"OnDuringThePassAheadTicksAtOnce", [](TickSwitches& f) { f.t(3).setEnabled(false); },
                       [](TickSwitches& f) { f.t(1).once = [&f] { f.t(3).setEnabled(true); }; }, "0 1 2 3 4",
                       "0 1 2 3 4"},
        TickSwitchCase{"OnDuringThePassBehindTicksFromTheNextFrame",
                       [](TickSwitches& f) { f.t(1).setEnabled(false); },
                       [](TickSwitches& f) { f.t(3).once = [&f] { f.t(1).setEnabled(true); }; }, "0 2 3 4",
                       "0 1 2 3 4"},
        TickSwitchCase{"OffDuringThePassAheadTicksNoMore", nullptr,
                       [](TickSwitches& f) { f.t(1).once = [&f] { f.t(3).setEnabled(false); }; }, "0 1 2 4",
                       "0 1 2 4"},
        TickSwitchCase{"OffAndOnAgainInItsOwnTick", nullptr,
                       [](TickSwitches& f) {
                           // Switches itself off and on while its own tick is running. It must not
                           // tick a second time in this frame and must keep its place between 1
                           // and 3 in the next.
                           f.t(2).once = [&f] {
                               f.t(2).setEnabled(false);
                               f.t(2).setEnabled(true);
                           };
                       },
                       "0 1 2 3 4", "0 1 2 3 4"},
        TickSwitchCase{"LastOffThenOneMadeLater",
                       [](TickSwitches& f) { f.t(4).setEnabled(false); },
                       [](TickSwitches& f) { f.app.scene().addRoot("5").addComponent<FrTicker>().id = "5"; },
                       "0 1 2 3 5", "0 1 2 3 5"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FrameOrder, EveryTickHookAScriptHasIsCalledWhereverItIsDeclared) {
    FrPrivateTicks* hidden = nullptr;
    FrInheritedTicks* inherited = nullptr;
    rstest::TestApp app({[&](rs::Scene& s) {
        hidden = &s.addRoot("A").addComponent<FrPrivateTicks>();
        inherited = &s.addRoot("B").addComponent<FrInheritedTicks>();
    }});
    app.load();
    app.frames(2);
    // Two frames of 0.02 s each bring one physics tick, one update and one late update, so 2 x 3 =
    // 6.
    EXPECT_EQ(hidden->ticks, 6);
    EXPECT_EQ(inherited->updates, 2);
    EXPECT_EQ(inherited->physicsTicks, 2);
}

TEST(FrameOrder, PhysicsTicksThenUpdateThenDueWorkThenLateUpdateThenSceneLoad) {
    frLog.clear();
    FrPhases* phases = nullptr;
    rstest::TestApp app({[&](rs::Scene& s) { phases = &s.addRoot("P").addComponent<FrPhases>(); },
                         [](rs::Scene& s) { s.addRoot("Next"); }});
    // Picks the first of the two builders; loadScene(1) later picks the second.
    app.load(0);
    // The first update starts the sequence and the delayed call. This frame is left out of the
    // comparison so that the next one shows the steady order.
    app.frames(1);
    frLog.clear();
    app.frames(1);
    EXPECT_EQ(frLog, (std::vector<std::string>{"physics tick", "update", "sequence", "delayed call", "late update"}));

    frLog.clear();
    phases->loadInLateUpdate = true;
    // The load is asked for in late update but carried out after it, which is why "scene ends" is
    // the last entry. `phases` belongs to the scene that has ended and must not be used after this
    // frame.
    app.frames(1);
    EXPECT_EQ(frLog, (std::vector<std::string>{"physics tick", "update", "sequence", "delayed call", "late update",
                                               "scene ends"}));
    EXPECT_EQ(app.scene().name(), "Scene1");
}

struct TickCase {
    float step;
    int frames;
    int ticks;
};

class PhysicsTicks : public ::testing::TestWithParam<TickCase> {};

TEST_P(PhysicsTicks, AreFixedStepsOfScaledTime) {
    const TickCase c = GetParam();
    FrClock* clock = nullptr;
    rstest::TestApp app({[&](rs::Scene& s) { clock = &s.addRoot("C").addComponent<FrClock>(); }});
    app.load();
    app.frames(c.frames, c.step);
    EXPECT_EQ(clock->physicsTicks, c.ticks);
    EXPECT_EQ(clock->updates, c.frames);
}

// Physics steps are 0.02 s and what is left over carries into the next frame. Two frames of 0.05 s
// give 2 ticks with 0.01 s left, then 3 from 0.06 s, 5 in total; at 0.01 s a frame, a tick comes
// every second frame.
INSTANTIATE_TEST_SUITE_P(Steps, PhysicsTicks,
                         ::testing::Values(TickCase{0.02f, 10, 10}, TickCase{0.05f, 2, 5}, TickCase{0.01f, 10, 5},
                                           TickCase{0.1f, 1, 5}, TickCase{1.0f / 60, 60, 50}));

TEST(TimeScale, ZeroKeepsFrameTicksGoingWithZeroDeltaAndHoldsEverythingTimed) {
    FrClock* clock = nullptr;
    rstest::TestApp app({[&](rs::Scene& s) { clock = &s.addRoot("C").addComponent<FrClock>(); }});
    app.load();
    app.engine().setTimeScale(0);
    // Amounts to 1 s of unscaled time, ten times what the wait and the delayed call need, so they
    // would have ended if they followed unscaled time.
    app.frames(50);
    EXPECT_EQ(clock->updates, 50);
    EXPECT_EQ(clock->lastDelta, 0.0f);
    EXPECT_FLOAT_EQ(app.engine().unscaledDeltaTime(), 0.02f);
    EXPECT_EQ(clock->physicsTicks, 0);
    EXPECT_FALSE(clock->waitEnded);
    EXPECT_FALSE(clock->callRan);
    EXPECT_EQ(app.engine().time(), 0.0);

    app.engine().setTimeScale(1);
    // 5 x 0.02 s reaches the 0.1 s exactly, so both timers must end on the fifth frame in spite of
    // float rounding.
    app.frames(5);
    EXPECT_TRUE(clock->waitEnded);
    EXPECT_TRUE(clock->callRan);
    EXPECT_EQ(clock->physicsTicks, 5);
}

TEST(TimeScale, HalfSpeedHalvesDeltaPhysicsTicksAndWaits) {
    FrClock* clock = nullptr;
    rstest::TestApp app({[&](rs::Scene& s) { clock = &s.addRoot("C").addComponent<FrClock>(); }});
    app.load();
    app.engine().setTimeScale(0.5f);
    // At half speed a 0.02 s frame counts as 0.01 s, so nine frames reach 0.09 s and the wait
    // still holds. The tenth reaches 0.1 s, which also makes 5 physics steps.
    app.frames(9);
    EXPECT_FLOAT_EQ(clock->lastDelta, 0.01f);
    EXPECT_FALSE(clock->waitEnded);
    app.frames(1);
    EXPECT_TRUE(clock->waitEnded);
    EXPECT_TRUE(clock->callRan);
    EXPECT_EQ(clock->physicsTicks, 5);
}

TEST(TimeScale, NegativeScaleAndBackwardFrameTimeDoNotRunTimeBackwards) {
    FrClock* clock = nullptr;
    rstest::TestApp app({[&](rs::Scene& s) { clock = &s.addRoot("C").addComponent<FrClock>(); }});
    app.load();
    app.engine().setTimeScale(-2);
    // A negative scale is stored as 0, not as its absolute value.
    EXPECT_EQ(app.engine().timeScale(), 0.0f);
    // Back to normal speed first, as a scale of 0 would hide what the negative frame time does on
    // its own.
    app.engine().setTimeScale(1);
    app.engine().frame(-0.5f);
    EXPECT_EQ(app.engine().time(), 0.0);
    // The frame still runs its update, with the delta held at 0; lastDelta would otherwise be -1
    // or -0.5.
    EXPECT_EQ(clock->lastDelta, 0.0f);
}

}  // namespace

// Timed sequences and delayed calls: runs side by side, ending with hide and destroy, faults
// inside a run, and waits that reach their time after the frames that add up to it.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "engine/script.hpp"
#include "support/test_app.hpp"

namespace {

std::vector<std::string> sqLog;

bool sqLogged(const std::string& entry) { return std::find(sqLog.begin(), sqLog.end(), entry) != sqLog.end(); }

class SqRunner : public rs::Script {
public:
    rs::Ref<rs::GameObject> missingThing;
    rs::RefList<rs::GameObject> steps;

    // Two waits of one second, each step written to the log.
    rs::Sequence Count(int id) {
        const std::string name = std::to_string(id);
        sqLog.push_back(name + ":begin");
        co_await wait(1);
        sqLog.push_back(name + ":middle");
        co_await wait(1);
        sqLog.push_back(name + ":end");
    }
    // Hides its own object half-way; the rest of that step still runs, the next never does.
    rs::Sequence HideSelf() {
        co_await wait(0.5f);
        gameObject().setActive(false);
        sqLog.push_back("hid:after hide");
        co_await wait(0.5f);
        sqLog.push_back("hid:never");
    }
    // Uses a reference the content left empty after its first wait.
    rs::Sequence UseMissing() {
        co_await wait(0.5f);
        missingThing->setActive(true);
        sqLog.push_back("missing:never");
    }
    // Uses a list entry that is not there after its first wait.
    rs::Sequence UseMissingEntry() {
        co_await wait(0.5f);
        steps[2].get().setActive(true);
        sqLog.push_back("entry:never");
    }
    // Starts another run of Count from inside a run.
    rs::Sequence Chain() {
        co_await wait(0.5f);
        startSequence(Count(9));
        sqLog.push_back("chain:started");
    }
    // Waits `seconds`, then marks it.
    rs::Sequence WaitFor(float seconds) {
        co_await wait(seconds);
        sqLog.push_back("waited");
    }

    void Mark() { sqLog.push_back("call:Mark"); }
    void TakesInt(int) {}
    rs::Sequence Begin() { return Count(7); }

    static void describe(rs::TypeBuilder<SqRunner>& t) {
        t.field("missingThing", &SqRunner::missingThing);
        t.field("steps", &SqRunner::steps);
        t.method("Mark", &SqRunner::Mark);
        t.method("TakesInt", &SqRunner::TakesInt);
        t.method("Begin", &SqRunner::Begin);
    }
};
RAILSITE_SCRIPT(SqRunner)

class Sequences : public ::testing::Test {
protected:
    Sequences()
        : app({[this](rs::Scene& s) {
              holder = &s.addRoot("Holder");
              runner = &holder->addComponent<SqRunner>();
          }}) {
        sqLog.clear();
        app.load();
    }
    rs::GameObject* holder = nullptr;
    SqRunner* runner = nullptr;
    rstest::TestApp app;
};

TEST_F(Sequences, EveryStartIsANewRunBesideTheOthers) {
    runner->startSequence(runner->Count(1));
    app.run(0.5);
    runner->startSequence(runner->Count(2));
    EXPECT_EQ(app.engine().runningSequences(), 2u);
    app.run(0.6);
    EXPECT_TRUE(sqLogged("1:middle"));
    EXPECT_FALSE(sqLogged("2:middle"));
    app.run(1.5);
    EXPECT_EQ(sqLog, (std::vector<std::string>{"1:begin", "2:begin", "1:middle", "2:middle", "1:end", "2:end"}));
    EXPECT_EQ(app.engine().runningSequences(), 0u);
}

TEST_F(Sequences, SameSequenceStartedTwiceRunsTwice) {
    runner->startSequence(runner->Count(1));
    runner->startSequence(runner->Count(1));
    app.run(2.1);
    EXPECT_EQ(std::count(sqLog.begin(), sqLog.end(), "1:end"), 2);
}

TEST_F(Sequences, HidingTheObjectEndsItsRuns) {
    runner->startSequence(runner->Count(1));
    runner->startSequence(runner->Count(2));
    app.run(0.5);
    holder->setActive(false);
    EXPECT_EQ(app.engine().runningSequences(), 0u);
    holder->setActive(true);
    app.run(3);
    EXPECT_EQ(sqLog, (std::vector<std::string>{"1:begin", "2:begin"}));
}

TEST_F(Sequences, DestroyingTheObjectEndsItsRuns) {
    runner->startSequence(runner->Count(1));
    app.run(0.5);
    holder->destroy();
    app.run(3);
    EXPECT_EQ(sqLog, (std::vector<std::string>{"1:begin"}));
    EXPECT_EQ(app.engine().runningSequences(), 0u);
}

TEST_F(Sequences, RunThatHidesItsOwnObjectEndsCleanly) {
    runner->startSequence(runner->HideSelf());
    runner->startSequence(runner->Count(1));
    app.run(3);
    EXPECT_EQ(sqLog, (std::vector<std::string>{"1:begin", "hid:after hide"}));
    EXPECT_EQ(app.engine().runningSequences(), 0u);
    EXPECT_TRUE(app.traced("fault").empty());
}

TEST_F(Sequences, StartOnAHiddenObjectIsRefused) {
    holder->setActive(false);
    runner->startSequence(runner->Count(1));
    EXPECT_EQ(app.engine().runningSequences(), 0u);
    EXPECT_TRUE(sqLog.empty());
}

TEST_F(Sequences, RunStartedFromInsideARunGoesOn) {
    runner->startSequence(runner->Chain());
    app.run(3);
    EXPECT_EQ(sqLog, (std::vector<std::string>{"9:begin", "chain:started", "9:middle", "9:end"}));
}

TEST_F(Sequences, MethodCalledByNameThatReturnsASequenceStartsIt) {
    runner->type().method("Begin")->call(*runner, rs::MethodArg{});
    app.run(2.1);
    EXPECT_EQ(sqLog, (std::vector<std::string>{"7:begin", "7:middle", "7:end"}));
}

struct FaultCase {
    const char* name;
    rs::Sequence (*sequence)(SqRunner&);
    const char* field;
};

class SequenceFaults : public Sequences, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(SequenceFaults, EndOnlyThatRunWithOneLineNamingScriptObjectAndField) {
    const FaultCase c = GetParam();
    runner->startSequence(c.sequence(*runner));
    runner->startSequence(runner->Count(1));
    app.run(2.1);
    const auto faults = app.traced("fault");
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_NE(faults[0].find("SqRunner"), std::string::npos) << faults[0];
    EXPECT_NE(faults[0].find("'Holder'"), std::string::npos) << faults[0];
    EXPECT_NE(faults[0].find(c.field), std::string::npos) << faults[0];
    EXPECT_TRUE(sqLogged("1:end"));
    EXPECT_FALSE(sqLogged("missing:never"));
    EXPECT_FALSE(sqLogged("entry:never"));
    EXPECT_EQ(app.engine().runningSequences(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, SequenceFaults,
    ::testing::Values(FaultCase{"EmptyReference", [](SqRunner& r) { return r.UseMissing(); }, "missingThing"},
                      FaultCase{"MissingListEntry", [](SqRunner& r) { return r.UseMissingEntry(); }, "steps"}),
    [](const auto& info) { return std::string(info.param.name); });

// --- waits and delayed calls in scaled time ---------------------------------------------

struct WaitCase {
    const char* name;
    float step;
    float timeScale;
    int frames;  // frames whose scaled time adds up to the wait
    float wait;
};

class WaitsReachTheirTime : public Sequences, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(WaitsReachTheirTime, AfterTheFramesThatAddUpToThem) {
    const WaitCase c = GetParam();
    app.engine().setTimeScale(c.timeScale);
    runner->startSequence(runner->WaitFor(c.wait));
    runner->invoke("Mark", c.wait);
    app.frames(c.frames - 1, c.step);
    EXPECT_TRUE(sqLog.empty()) << "ended a frame early";
    app.frames(1, c.step);
    EXPECT_EQ(sqLog, (std::vector<std::string>{"waited", "call:Mark"}));
}

INSTANTIATE_TEST_SUITE_P(Steps, WaitsReachTheirTime,
                         ::testing::Values(WaitCase{"TenthsToOneSecond", 0.1f, 1, 10, 1.0f},
                                           WaitCase{"FiftiethsToOneSecond", 0.02f, 1, 50, 1.0f},
                                           WaitCase{"SixtiethsToOneSecond", 1.0f / 60, 1, 60, 1.0f},
                                           WaitCase{"FiftiethsTo175Seconds", 0.02f, 1, 8750, 175.0f},
                                           WaitCase{"HalfSpeedTo3Seconds", 0.02f, 0.5f, 300, 3.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Sequences, DelayedCallSurvivesHiding) {
    runner->invoke("Mark", 1);
    holder->setActive(false);
    app.run(1.1);
    EXPECT_EQ(sqLog, (std::vector<std::string>{"call:Mark"}));
}

TEST_F(Sequences, DelayedCallEndsWithTheObject) {
    runner->invoke("Mark", 1);
    app.run(0.5);
    holder->destroy();
    app.run(1);
    EXPECT_TRUE(sqLog.empty());
}

TEST_F(Sequences, DelayedCallsRunEachTimeTheyAreAsked) {
    runner->invoke("Mark", 0.5f);
    runner->invoke("Mark", 0.5f);
    runner->invoke("Mark", 1.0f);
    app.run(0.6);
    EXPECT_EQ(std::count(sqLog.begin(), sqLog.end(), "call:Mark"), 2);
    app.run(0.5);
    EXPECT_EQ(std::count(sqLog.begin(), sqLog.end(), "call:Mark"), 3);
}

class UncallableNames : public Sequences, public ::testing::WithParamInterface<const char*> {};

TEST_P(UncallableNames, GiveOneConsoleLineAndNothingElse) {
    const std::string name = GetParam();
    runner->invoke(name, 0.5f);
    app.run(1);
    const auto lines = app.traced("console");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("SqRunner." + name), std::string::npos) << lines[0];
    EXPECT_TRUE(app.traced("fault").empty());
    EXPECT_TRUE(sqLog.empty());
}

// An unknown name, and a method that needs an argument a delayed call cannot give.
INSTANTIATE_TEST_SUITE_P(Names, UncallableNames, ::testing::Values("NoSuchMethod", "TakesInt", "mark"));


TEST_F(Sequences, RunsAndCallsAskedAfterTheirOwnersWereEndedStillRun) {
    runner->startSequence(runner->Count(1));
    runner->invoke("Mark", 0.5f);
    app.engine().endSequences(*runner);
    app.engine().endDelayedCalls(*runner);
    runner->startSequence(runner->WaitFor(1));
    runner->invoke("Mark", 1.0f);
    app.run(1.1);
    EXPECT_EQ(sqLog, (std::vector<std::string>{"1:begin", "waited", "call:Mark"}));
}

// --- many owners in one pass ------------------------------------------------------------

std::vector<std::string> ownLog;

class SqOwner : public rs::Script {
public:
    std::string id;  // set by the test

    // Two steps a second apart, each written as id, tag and step number ("3a1").
    rs::Sequence Steps(std::string tag) {
        co_await wait(1);
        ownLog.push_back(id + tag + "1");
        co_await wait(1);
        ownLog.push_back(id + tag + "2");
    }
    // Hides the objects after `seconds`; the rest of the step still runs.
    rs::Sequence HideAfter(std::vector<rs::GameObject*> objects, float seconds) {
        co_await wait(seconds);
        for (rs::GameObject* o : objects) o->setActive(false);
        ownLog.push_back(id + ":hid");
    }
    void Mark() { ownLog.push_back(id + "call"); }

    static void describe(rs::TypeBuilder<SqOwner>& t) { t.method("Mark", &SqOwner::Mark); }
};
RAILSITE_SCRIPT(SqOwner)

std::vector<std::string> words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

class OwnersOfOnePass;

struct EndCase {
    const char* name;
    void (*atStart)(OwnersOfOnePass&);  // right after every owner's runs and calls began
    void (*atHalf)(OwnersOfOnePass&);   // at 0.5 s, between frames
    void (*atLater)(OwnersOfOnePass&);  // at 1.5 s, between frames
    const char* expected;               // the log, in order
};

// Six owners whose runs and calls are listed in turn (0a 1a ... 5a 0b ... 5b, then the
// calls): ending some of them, from outside a frame or from a run in the same pass, must
// leave the others' runs and calls in their order.
class OwnersOfOnePass : public ::testing::TestWithParam<EndCase> {
public:
    std::vector<rs::GameObject*> objects;
    std::vector<SqOwner*> owners;
    rstest::TestApp app;

    OwnersOfOnePass()
        : app({[this](rs::Scene& s) {
              for (int i = 0; i < 6; ++i) {
                  objects.push_back(&s.addRoot("O" + std::to_string(i)));
                  owners.push_back(&objects.back()->addComponent<SqOwner>());
                  owners.back()->id = std::to_string(i);
              }
          }}) {
        ownLog.clear();
        app.load();
    }
    void hideAfter(int by, std::vector<int> hidden) {
        std::vector<rs::GameObject*> targets;
        for (int i : hidden) targets.push_back(objects[static_cast<std::size_t>(i)]);
        owners[static_cast<std::size_t>(by)]->startSequence(owners[static_cast<std::size_t>(by)]->HideAfter(targets, 0.95f));
    }
};

TEST_P(OwnersOfOnePass, EndedOwnersDropOutAndTheRestKeepTheirOrder) {
    const EndCase& c = GetParam();
    for (const char* tag : {"a", "b"})
        for (SqOwner* o : owners) o->startSequence(o->Steps(tag));
    for (SqOwner* o : owners) o->invoke("Mark", 1);
    if (c.atStart) c.atStart(*this);
    app.frames(5, 0.1f);
    if (c.atHalf) c.atHalf(*this);
    app.frames(10, 0.1f);
    if (c.atLater) c.atLater(*this);
    app.frames(10, 0.1f);
    EXPECT_EQ(ownLog, words(c.expected));
    EXPECT_TRUE(app.traced("fault").empty());
}

INSTANTIATE_TEST_SUITE_P(
    Endings, OwnersOfOnePass,
    ::testing::Values(
        EndCase{"NoneEnded", nullptr, nullptr, nullptr,
                "0a1 1a1 2a1 3a1 4a1 5a1 0b1 1b1 2b1 3b1 4b1 5b1 0call 1call 2call 3call 4call 5call "
                "0a2 1a2 2a2 3a2 4a2 5a2 0b2 1b2 2b2 3b2 4b2 5b2"},
        // Half of the runs and calls end at once, then one more owner is hidden.
        EndCase{"DestroyedBetweenFramesThenOneHidden", nullptr,
                [](OwnersOfOnePass& t) {
                    for (int i : {1, 3, 4}) t.objects[static_cast<std::size_t>(i)]->destroy();
                },
                [](OwnersOfOnePass& t) { t.objects[2]->setActive(false); },
                "0a1 2a1 5a1 0b1 2b1 5b1 0call 2call 5call 0a2 5a2 0b2 5b2"},
        // A run due earlier in the same pass hides another owner: its runs due in that pass
        // never run; its calls survive hiding.
        EndCase{"HiddenByARunOfThePass", [](OwnersOfOnePass& t) { t.hideAfter(5, {1}); }, nullptr, nullptr,
                "5:hid 0a1 2a1 3a1 4a1 5a1 0b1 2b1 3b1 4b1 5b1 0call 1call 2call 3call 4call 5call "
                "0a2 2a2 3a2 4a2 5a2 0b2 2b2 3b2 4b2 5b2"},
        EndCase{"OwnRunHidesItsObject", [](OwnersOfOnePass& t) { t.hideAfter(2, {2}); }, nullptr, nullptr,
                "2:hid 0a1 1a1 3a1 4a1 5a1 0b1 1b1 3b1 4b1 5b1 0call 1call 2call 3call 4call 5call "
                "0a2 1a2 3a2 4a2 5a2 0b2 1b2 3b2 4b2 5b2"},
        // Most runs end inside a pass; the list is closed up after it, and one more owner
        // hidden later still ends its own runs and no one else's.
        EndCase{"ManyHiddenByOneRunThenOneMore", [](OwnersOfOnePass& t) { t.hideAfter(0, {1, 2, 3, 4}); },
                nullptr, [](OwnersOfOnePass& t) { t.objects[5]->setActive(false); },
                "0:hid 0a1 5a1 0b1 5b1 0call 1call 2call 3call 4call 5call 0a2 0b2"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

// Script lifecycle: early creation, shown/hidden hooks and set-up, on scene load and on show/hide.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/script.hpp"
#include "support/test_app.hpp"

namespace {

// Records the hooks that scripts receive in one shared log and checks which came, and in what
// order. A test builds a scene in a function handed to TestApp, loads it, runs frames or shows,
// hides and destroys objects, and compares the log with the entries it expects. Probes write under
// their labels, so labels within a test must differ to tell objects apart. The log is cleared
// before each test, and some tests clear it again midway to look at one phase alone.
std::vector<std::string> lcLog;

// Writes "label.hook" for each hook it receives.
class LcProbe : public rs::Script {
public:
    std::string label;
    void awake() override { lcLog.push_back(label + ".awake"); }
    void onEnable() override { lcLog.push_back(label + ".onEnable"); }
    void start() override { lcLog.push_back(label + ".start"); }
    void update() override { lcLog.push_back(label + ".update"); }
    void onDisable() override { lcLog.push_back(label + ".onDisable"); }
    void onDestroy() override { lcLog.push_back(label + ".onDestroy"); }
    static void describe(rs::TypeBuilder<LcProbe>& t) { t.field("label", &LcProbe::label); }
};
RAILSITE_SCRIPT(LcProbe)

// Looks, in its early creation hook, for an object that stands later in the scene.
class LcLookAhead : public rs::Script {
public:
    bool found = false;
    bool laterShown = false;
    // The answers are kept in fields for the test to read after load(). The null check in
    // laterShown turns a missing object into false.
    void awake() override {
        rs::GameObject* later = find("Later");
        found = later != nullptr;
        laterShown = scene().findPath("Later") && scene().findPath("Later")->activeInHierarchy();
    }
    static void describe(rs::TypeBuilder<LcLookAhead>&) {}
};
RAILSITE_SCRIPT(LcLookAhead)

// When destroyed, destroys its object's first child as well (which goes with it anyway).
class LcTidyParent : public rs::Script {
public:
    // Needs a child at index 0 when the hook runs, so the script belongs on an object that has
    // one.
    void onDestroy() override { gameObject().child(0).destroy(); }
    static void describe(rs::TypeBuilder<LcTidyParent>&) {}
};
RAILSITE_SCRIPT(LcTidyParent)

LcProbe& probe(rs::GameObject& o, const std::string& label) {
    // The label is set after the component is added, so a hook that ran inside addComponent would
    // log with an empty label.
    auto& p = o.addComponent<LcProbe>();
    p.label = label;
    return p;
}

// Gives the index of the first matching entry, or lcLog.size() if there is none. With A.awake and
// A.start logged, A.start gives 1 and the absent A.update gives 2, later than every logged entry.
std::size_t at(const std::string& entry) {
    return static_cast<std::size_t>(std::find(lcLog.begin(), lcLog.end(), entry) - lcLog.begin());
}

bool logged(const std::string& entry) { return at(entry) < lcLog.size(); }

class Lifecycle : public ::testing::Test {
protected:
    void SetUp() override { lcLog.clear(); }
};

TEST_F(Lifecycle, SceneLoadAwakesEveryShownObjectBeforeAnyStart) {
    rstest::TestApp app({[](rs::Scene& s) {
        auto& a = s.addRoot("A");
        probe(a, "A");
        probe(a.addChild("B"), "B");
        probe(s.addRoot("C"), "C");
        auto& hidden = s.addRoot("H");
        probe(hidden, "H");
        hidden.setActive(false);
    }});
    app.load();
    // Parent comes before child and one root before the next, with awake and onEnable paired for
    // each object. The starts follow after the last onEnable, without a frame having run.
    const std::vector<std::string> expected = {"A.awake",    "A.onEnable", "B.awake", "B.onEnable", "C.awake",
                                               "C.onEnable", "A.start",    "B.start", "C.start"};
    EXPECT_EQ(lcLog, expected);
}

TEST_F(Lifecycle, StartRunsBeforeTheFirstUpdate) {
    rstest::TestApp app({[](rs::Scene& s) { probe(s.addRoot("A"), "A"); }});
    app.load();
    app.frames(2);
    // Without this check a missing update would make at() return the log size, and the order test
    // would pass for the wrong reason.
    ASSERT_TRUE(logged("A.update"));
    EXPECT_LT(at("A.start"), at("A.update"));
    EXPECT_EQ(std::count(lcLog.begin(), lcLog.end(), "A.start"), 1);
    EXPECT_EQ(std::count(lcLog.begin(), lcLog.end(), "A.update"), 2);
}

TEST_F(Lifecycle, EarlyCreationSeesTheWholeShownTree) {
    LcLookAhead* look = nullptr;
    rstest::TestApp app({[&](rs::Scene& s) {
        // First is added before Later, so an awake that ran while the scene was still being built
        // would not find it.
        look = &s.addRoot("First").addComponent<LcLookAhead>();
        s.addRoot("Later");
    }});
    app.load();
    EXPECT_TRUE(look->found);
    EXPECT_TRUE(look->laterShown);
}

TEST_F(Lifecycle, ObjectStartingHiddenAwakesWhenFirstShown) {
    rs::GameObject* hidden = nullptr;
    rstest::TestApp app({[&](rs::Scene& s) {
        hidden = &s.addRoot("H");
        probe(*hidden, "H");
        hidden->setActive(false);
    }});
    app.load();
    app.frames(1);
    EXPECT_TRUE(lcLog.empty());

    hidden->setActive(true);
    // Both hooks run inside setActive, before a frame has passed; start waits for the next frame
    // and comes ahead of its update.
    EXPECT_EQ(lcLog, (std::vector<std::string>{"H.awake", "H.onEnable"}));
    app.frames(1);
    EXPECT_EQ(lcLog, (std::vector<std::string>{"H.awake", "H.onEnable", "H.start", "H.update"}));

    // Hidden and shown again: the shown hooks run again, creation and set-up do not.
    lcLog.clear();
    hidden->setActive(false);
    app.frames(1);
    hidden->setActive(true);
    app.frames(1);
    EXPECT_EQ(lcLog, (std::vector<std::string>{"H.onDisable", "H.onEnable", "H.update"}));
}

TEST_F(Lifecycle, HidingAParentRunsTheHiddenHooksOfItsShownChildrenOnly) {
    rs::GameObject* parent = nullptr;
    rstest::TestApp app({[&](rs::Scene& s) {
        parent = &s.addRoot("P");
        probe(*parent, "P");
        probe(parent->addChild("Shown"), "Shown");
        auto& off = parent->addChild("Off");
        probe(off, "Off");
        off.setActive(false);
    }});
    app.load();
    lcLog.clear();
    parent->setActive(false);
    // The parent comes before its child. Off logs nothing because it was hidden itself from the
    // beginning, so hiding P changes nothing for it.
    EXPECT_EQ(lcLog, (std::vector<std::string>{"P.onDisable", "Shown.onDisable"}));
    EXPECT_FALSE(parent->findChild("Shown")->activeInHierarchy());
    // The child's own flag is untouched by its parent; that flag is what brings Shown back, and
    // keeps Off hidden, when P is shown again.
    EXPECT_TRUE(parent->findChild("Shown")->activeSelf());

    lcLog.clear();
    parent->setActive(true);
    EXPECT_EQ(lcLog, (std::vector<std::string>{"P.onEnable", "Shown.onEnable"}));
    EXPECT_FALSE(parent->findChild("Off")->activeInHierarchy());
}

TEST_F(Lifecycle, ScriptStartingDisabledRunsStartWhenFirstEnabled) {
    LcProbe* p = nullptr;
    rstest::TestApp app({[&](rs::Scene& s) {
        p = &probe(s.addRoot("D"), "D");
        p->setEnabled(false);
    }});
    app.load();
    app.frames(2);
    // Early creation runs for a switched-off script of a shown object; nothing else does.
    EXPECT_EQ(lcLog, (std::vector<std::string>{"D.awake"}));

    p->setEnabled(true);
    app.frames(1);
    EXPECT_EQ(lcLog, (std::vector<std::string>{"D.awake", "D.onEnable", "D.start", "D.update"}));

    lcLog.clear();
    p->setEnabled(false);
    app.frames(1);
    p->setEnabled(true);
    app.frames(1);
    EXPECT_EQ(lcLog, (std::vector<std::string>{"D.onDisable", "D.onEnable", "D.update"}));
}

TEST_F(Lifecycle, SceneEndingRunsHiddenAndDestroyHooksOfShownObjects) {
    rstest::TestApp app({[](rs::Scene& s) {
                             probe(s.addRoot("A"), "A");
                             auto& h = s.addRoot("H");
                             probe(h, "H");
                             h.setActive(false);
                         },
                         [](rs::Scene& s) { probe(s.addRoot("N"), "N"); }});
    app.load(0);
    lcLog.clear();
    app.engine().requestLoad(1);
    app.frames(1);
    ASSERT_TRUE(logged("A.onDisable"));
    EXPECT_LT(at("A.onDisable"), at("A.onDestroy"));
    EXPECT_LT(at("A.onDestroy"), at("N.awake"));
    // The object that was never shown never woke, so it gets no hooks at the end either.
    EXPECT_FALSE(logged("H.onDisable"));
    EXPECT_FALSE(logged("H.onDestroy"));
}

TEST_F(Lifecycle, DestroyHidesAtOnceAndRemovesAtTheEndOfTheFrame) {
    rs::GameObject* a = nullptr;
    rstest::TestApp app({[&](rs::Scene& s) {
        a = &s.addRoot("A");
        probe(*a, "A");
        probe(a->addChild("Child"), "Child");
    }});
    app.load();
    lcLog.clear();
    rs::Ref<rs::GameObject> handle(a);
    // Runs the hidden hooks at once and takes A out of reach of find(), but the object lives on
    // until the frame ends, so no onDestroy is logged yet.
    a->destroy();
    EXPECT_EQ(lcLog, (std::vector<std::string>{"A.onDisable", "Child.onDisable"}));
    EXPECT_EQ(app.scene().find("A"), nullptr);
    app.frames(1);
    // The handle answers for the object after it is gone; the raw pointer a must not be used from
    // here on.
    EXPECT_FALSE(handle.alive());
    EXPECT_TRUE(logged("Child.onDestroy"));
    EXPECT_TRUE(logged("A.onDestroy"));
    EXPECT_FALSE(logged("A.update"));
}

TEST_F(Lifecycle, DestroyingAChildAndItsParentInOneFrameIsSafe) {
    rs::GameObject* parent = nullptr;
    rstest::TestApp app({[&](rs::Scene& s) {
        parent = &s.addRoot("P");
        probe(*parent, "P");
        probe(parent->addChild("C"), "C");
    }});
    app.load();
    // Parent first, then its child: the child goes with the parent, once.
    rs::GameObject* child = parent->findChild("C");
    parent->destroy();
    // Still a valid pointer, since the parent's removal waits for the end of the frame.
    child->destroy();
    app.frames(1);
    EXPECT_EQ(std::count(lcLog.begin(), lcLog.end(), "C.onDestroy"), 1);
    EXPECT_EQ(std::count(lcLog.begin(), lcLog.end(), "P.onDestroy"), 1);
    EXPECT_TRUE(app.scene().roots().empty());
}

TEST_F(Lifecycle, DestroyHookThatDestroysAChildAgainIsSafe) {
    rs::GameObject* parent = nullptr;
    rstest::TestApp app({[&](rs::Scene& s) {
        parent = &s.addRoot("P");
        parent->addComponent<LcTidyParent>();
        probe(parent->addChild("C"), "C");
    }});
    app.load();
    parent->destroy();
    // More than one frame, so that a second removal of C asked for from within P's onDestroy would
    // have time to show up in the count.
    app.frames(3);
    EXPECT_EQ(std::count(lcLog.begin(), lcLog.end(), "C.onDestroy"), 1);
    EXPECT_TRUE(app.scene().roots().empty());
}

}  // namespace

// Content faults: a missing reference used in any handler ends that handler only, with one
// diagnostic line naming the script, the object and the field.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/script.hpp"
#include "support/test_app.hpp"

namespace {

// Checks that a script which uses a missing reference loses only the handler it was in, and that
// the trace then holds one exactly worded line. A scene is built with a faulty script and a
// counting neighbour, loaded, and then prodded so that the chosen hook runs once. The hooks write
// to one log shared across tests, so a test that reads it must clear it before loading. Two
// further tests cover repeated faults, missing list entries and missing children.
std::vector<std::string> cfLog;

// Uses its empty `target` in the hook named by `faultIn`, and logs every hook it gets.
class CfFaulty : public rs::Script {
public:
    rs::Ref<rs::GameObject> target;
    rs::RefList<rs::GameObject> parts;
    // Compared with the hook's own name. The scene builder sets it after addComponent returns, so
    // the awake case relies on awake running later than that, during load.
    std::string faultIn;

    void awake() override { hook("awake"); }
    void onEnable() override { hook("onEnable"); }
    void start() override { hook("start"); }
    void update() override { hook("update"); }
    void lateUpdate() override { hook("lateUpdate"); }
    void fixedUpdate() override { hook("fixedUpdate"); }
    void onDisable() override { hook("onDisable"); }
    void onDestroy() override { hook("onDestroy"); }
    void Use() { hook("Use"); }

    static void describe(rs::TypeBuilder<CfFaulty>& t) {
        t.field("target", &CfFaulty::target);
        t.field("parts", &CfFaulty::parts);
        t.field("faultIn", &CfFaulty::faultIn);
        // Use is no engine hook; registering it lets invoke("Use", ...) find it by name.
        t.method("Use", &CfFaulty::Use);
    }

private:
    void hook(const std::string& name) {
        cfLog.push_back(name);
        if (name != faultIn) return;
        // The handler has to end on this empty reference. If it carried on, the entry below would
        // be logged and the test would find it.
        target->setActive(true);
        cfLog.push_back(name + " went on");
    }
};
RAILSITE_SCRIPT(CfFaulty)

// A neighbour on the same object that keeps counting its frame ticks.
class CfNeighbour : public rs::Script {
public:
    int updates = 0;
    void update() override { ++updates; }
    static void describe(rs::TypeBuilder<CfNeighbour>&) {}
};
RAILSITE_SCRIPT(CfNeighbour)

struct HookCase {
    // Serves three ends: the value of faultIn, the hook name in the expected line and the name of
    // the test case.
    const char* hook;
    // Makes the hook run once after the scene has loaded (nothing for the load-time hooks).
    void (*provoke)(rstest::TestApp&, rs::GameObject&);
};

void oneFrame(rstest::TestApp& app, rs::GameObject&) { app.frames(1); }
void nothing(rstest::TestApp&, rs::GameObject&) {}
// No frame is run here, as onDisable is expected to have run by the time setActive returns.
void hide(rstest::TestApp&, rs::GameObject& o) { o.setActive(false); }
void destroy(rstest::TestApp& app, rs::GameObject& o) {
    o.destroy();
    app.frames(1);
}
// The call is due after 0.01 s and a default frame lasts 0.02 s, so one frame is enough to run it.
void invokeUse(rstest::TestApp& app, rs::GameObject& o) {
    o.getComponent<CfFaulty>()->invoke("Use", 0.01f);
    app.frames(1);
}

class HookFaults : public ::testing::TestWithParam<HookCase> {};

TEST_P(HookFaults, EndThatHandlerWithOneLineNamingScriptObjectAndField) {
    const HookCase c = GetParam();
    cfLog.clear();
    rs::GameObject* box = nullptr;
    CfNeighbour* neighbour = nullptr;
    rstest::TestApp app({[&](rs::Scene& s) {
        box = &s.addRoot("Site").addChild("Box");
        box->addComponent<CfFaulty>().faultIn = c.hook;
        neighbour = &box->addComponent<CfNeighbour>();
    }});
    app.load();
    // Taken before the hook is provoked, because the onDestroy case destroys the box and the raw
    // pointer may not be used to find that out.
    const rs::Ref<rs::GameObject> boxRef(box);
    c.provoke(app, *box);

    const auto faults = app.traced("fault");
    // Stops the test here when the count is wrong, so that faults[0] is not read from an empty
    // vector.
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_EQ(faults[0],
              std::string("content fault: CfFaulty on 'Site/Box', ") + c.hook + ": field 'target' refers to nothing");
    EXPECT_EQ(std::count(cfLog.begin(), cfLog.end(), std::string(c.hook) + " went on"), 0);

    // The game goes on: the neighbour ticks, and the faulty script's own later hooks still run.
    if (boxRef && boxRef->activeInHierarchy()) {
        // The onDisable and onDestroy cases don't get here, as their box is hidden or gone. In the
        // update case the script faults again in these two frames, and the neighbour must still
        // gain 2.
        const int before = neighbour->updates;
        app.frames(2);
        EXPECT_EQ(neighbour->updates, before + 2);
        if (std::string(c.hook) == "awake") {
            EXPECT_NE(std::find(cfLog.begin(), cfLog.end(), "start"), cfLog.end());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Hooks, HookFaults,
                         ::testing::Values(HookCase{"awake", nothing}, HookCase{"onEnable", nothing},
                                           HookCase{"start", nothing}, HookCase{"update", oneFrame},
                                           HookCase{"lateUpdate", oneFrame}, HookCase{"fixedUpdate", oneFrame},
                                           HookCase{"onDisable", hide}, HookCase{"onDestroy", destroy},
                                           HookCase{"Use", invokeUse}),
                         [](const auto& info) { return std::string(info.param.hook); });

TEST(ContentFaults, AFrameTickFaultIsReportedOncePerTick) {
    rstest::TestApp app({[](rs::Scene& s) { s.addRoot("Box").addComponent<CfFaulty>().faultIn = "update"; }});
    app.load();
    app.frames(3);
    // A fault doesn't switch the script off: update is called again in the next frame and faults
    // again, so 3 frames give 3 lines.
    EXPECT_EQ(app.traced("fault").size(), 3u);
}

TEST(ContentFaults, AMissingListEntryAndAMissingChildNameWhatIsMissing) {
    rs::GameObject* box = nullptr;
    CfFaulty* script = nullptr;
    rstest::TestApp app({[&](rs::Scene& s) {
        box = &s.addRoot("Box");
        script = &box->addComponent<CfFaulty>();
    }});
    app.load();
    // Runs the lambda as if it were the script's update handler. The fault ends the lambda but not
    // the test, so the second one below can follow.
    app.engine().guarded(*script, "update", [&] { script->parts[1].get(); });
    app.engine().guarded(*script, "update", [&] { box->child(0); });
    const auto faults = app.traced("fault");
    ASSERT_EQ(faults.size(), 2u);
    EXPECT_EQ(faults[0], "content fault: CfFaulty on 'Box', update: field 'parts' has no entry 1 (it holds 0)");
    EXPECT_EQ(faults[1], "content fault: CfFaulty on 'Box', update: object 'Box' has no child 0");
}

}  // namespace

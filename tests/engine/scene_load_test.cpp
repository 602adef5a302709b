// Scene loading at the end of the frame, class-wide values across loads, handles that know
// their target is gone, and a malformed scene file that leaves the old scene in place.
#include <gtest/gtest.h>

#include <variant>

#include "engine/script.hpp"
#include "support/test_app.hpp"
#include "support/stream_capture.hpp"

namespace {

// Shared by every test in the process, so a test that compares it has to clear it first.
std::string slNoted;  // which scene was loaded during the frame that asked for a load

// Asks for a load during its frame tick and notes the loaded scene then and in its late tick.
class SlLoader : public rs::Script {
public:
    // The empty alternative means nothing to ask for. A test sets this between frames, and the
    // next frame tick acts on it.
    std::variant<std::monostate, std::string, int> target;
    void update() override {
        if (std::holds_alternative<std::string>(target))
            loadScene(std::get<std::string>(target));
        else if (std::holds_alternative<int>(target))
            loadScene(std::get<int>(target));
        else
            return;
        // Cleared so that one assignment asks for one load. If a refused target stayed set, each
        // later frame would ask again and log a second console line.
        target = std::monostate{};
        // Read straight after the request, so it shows whether asking alone already swapped the
        // scene.
        slNoted = scene().name();
        asked_ = true;
    }
    void lateUpdate() override {
        // The flag is not reset, so each further late tick of this object appends again; the exact
        // comparison with "First then First" relies on running a single frame.
        if (asked_) slNoted += " then " + scene().name();
    }
    static void describe(rs::TypeBuilder<SlLoader>&) {}

private:
    bool asked_ = false;
};
RAILSITE_SCRIPT(SlLoader)

// The one live object of its kind, kept in a class-wide handle set in early creation only
// when no live one exists; counts its creations class-wide.
class SlSingleton : public rs::Script {
public:
    static rs::ClassValue<rs::Ref<SlSingleton>> instance;
    static rs::ClassValue<int> created;
    void awake() override {
        ++created;
        // A handle left from an unloaded scene is no longer alive, so a later scene's object
        // replaces it. While the current one lives, another object is counted but does not take
        // over.
        if (!instance.get().alive()) instance = self<SlSingleton>();
    }
    static void describe(rs::TypeBuilder<SlSingleton>& t) { t.classField("created", &created); }
};
rs::ClassValue<rs::Ref<SlSingleton>> SlSingleton::instance;
rs::ClassValue<int> SlSingleton::created{0};
RAILSITE_SCRIPT(SlSingleton)

rstest::TestApp threeScenes(SlLoader** loader) {
    // Index 0 holds the loader and a singleton, index 1 neither, index 2 a singleton alone. The
    // caller's pointer is captured by value because the builder runs after this function returns;
    // it is filled when "First" is built.
    return rstest::TestApp({[loader](rs::Scene& s) {
                                *loader = &s.addRoot("Loader").addComponent<SlLoader>();
                                s.addRoot("Single").addComponent<SlSingleton>();
                            },
                            [](rs::Scene& s) { s.addRoot("Plain"); },
                            [](rs::Scene& s) { s.addRoot("Single").addComponent<SlSingleton>(); }},
                           {"First", "Second", "Third"});
}

struct LoadCase {
    const char* name;
    // Holds either a name or a build index counted from 0, so index 1 picks "Second" of the three
    // scenes.
    std::variant<std::monostate, std::string, int> target;
    const char* expected;
};

class SceneLoad : public ::testing::TestWithParam<LoadCase> {};

TEST_P(SceneLoad, TakesEffectAtTheEndOfTheFrame) {
    SlLoader* loader = nullptr;
    rstest::TestApp app({[&](rs::Scene& s) { loader = &s.addRoot("Loader").addComponent<SlLoader>(); },
                         [](rs::Scene& s) { s.addRoot("Plain"); }, [](rs::Scene& s) { s.addRoot("Other"); }},
                        {"First", "Second", "Third"});
    app.load(0);
    slNoted.clear();
    // Set after the load, because the scene builder is what fills the loader pointer.
    loader->target = GetParam().target;
    app.frames(1);
    // The loader's frame tick and late frame tick both ran in the old scene.
    EXPECT_EQ(slNoted, "First then First");
    EXPECT_EQ(app.scene().name(), GetParam().expected);
    // The trace gets the loaded scene's name too, and its newest entry must agree with the live
    // scene.
    EXPECT_EQ(app.traced("scene").back(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(ByNameAndIndex, SceneLoad,
                         ::testing::Values(LoadCase{"ByName", std::string("Third"), "Third"},
                                           LoadCase{"ByIndex", 1, "Second"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct BadTarget {
    const char* name;
    std::variant<std::monostate, std::string, int> target;
    // The whole console line, compared exactly.
    const char* line;
};

class UnknownScene : public ::testing::TestWithParam<BadTarget> {};

TEST_P(UnknownScene, GivesOneConsoleLineAndKeepsTheScene) {
    SlLoader* loader = nullptr;
    rstest::TestApp app({[&](rs::Scene& s) { loader = &s.addRoot("Loader").addComponent<SlLoader>(); }}, {"First"});
    app.load(0);
    loader->target = GetParam().target;
    // The second frame would expose a request or message that repeats. With one scene in the
    // build, 0 is the only valid index, so 5 and -1 miss on either side.
    app.frames(2);
    EXPECT_EQ(app.scene().name(), "First");
    EXPECT_EQ(app.traced("console"), (std::vector<std::string>{GetParam().line}));
}

INSTANTIATE_TEST_SUITE_P(
    Targets, UnknownScene,
    ::testing::Values(BadTarget{"Name", std::string("Nowhere"),
                                "Scene 'Nowhere' couldn't be loaded because it is not in the build"},
                      BadTarget{"IndexTooHigh", 5, "Scene with build index 5 couldn't be loaded"},
                      BadTarget{"NegativeIndex", -1, "Scene with build index -1 couldn't be loaded"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ClassWideValues, AreKeptAcrossSceneLoads) {
    SlLoader* loader = nullptr;
    rstest::TestApp app = threeScenes(&loader);
    app.load(0);
    EXPECT_EQ(SlSingleton::created.get(), 1);
    // Asked between frames, so the swap happens at the end of the next one. The count then goes
    // from 1 to 2; a reset on load would leave it at 1.
    app.engine().requestLoad(2);
    app.frames(1);
    EXPECT_EQ(SlSingleton::created.get(), 2);
}

TEST(ClassWideValues, StartAtTheirStartValuesInANewApplication) {
    // Written before the application exists, so the 0 below can only come from constructing a new
    // one. No scene is loaded here, so no early creation touches the count.
    SlSingleton::created = 41;
    rstest::TestApp app({[](rs::Scene& s) { s.addRoot("Empty"); }});
    EXPECT_EQ(SlSingleton::created.get(), 0);
    EXPECT_FALSE(SlSingleton::instance.get().alive());
}

TEST(Handles, KnowWhenTheirObjectIsDestroyed) {
    rs::GameObject* thing = nullptr;
    rstest::TestApp app({[&](rs::Scene& s) {
        thing = &s.addRoot("Thing");
        thing->addComponent<SlSingleton>();
    }});
    app.load();
    rs::Ref<rs::GameObject> object(thing);
    rs::Ref<SlSingleton> script(thing->getComponent<SlSingleton>());
    // Names the handle, and the fault text below quotes that name.
    object.setField("thing");
    ASSERT_TRUE(object.alive());
    ASSERT_TRUE(script.alive());
    thing->destroy();
    // The handles are checked once a frame has passed after the destroy call, and the raw pointer
    // is not used again.
    app.frames(1);
    EXPECT_FALSE(object.alive());
    EXPECT_FALSE(script.alive());
    EXPECT_EQ(object.tryGet(), nullptr);
    try {
        // The arrow itself must throw before the name is read, whereas tryGet above reports the
        // same state as null.
        object->name();
        FAIL() << "a handle to a destroyed object must raise a content fault";
    } catch (const rs::ContentFault& e) {
        EXPECT_STREQ(e.what(), "field 'thing' refers to an object that is gone");
    }
    EXPECT_THROW(script.get(), rs::ContentFault);
    // A handle that never referred to anything faults in the same way as one whose object is gone.
    EXPECT_THROW(rs::Ref<rs::GameObject>().get(), rs::ContentFault);
}

TEST(Handles, ClassWideInstanceDoesNotReferToALiveObjectAfterItsSceneIsUnloaded) {
    SlLoader* loader = nullptr;
    rstest::TestApp app = threeScenes(&loader);
    app.load(0);
    SlSingleton* first = SlSingleton::instance.get().tryGet();
    ASSERT_NE(first, nullptr);

    // "Second" has no singleton to overwrite the handle, so it must notice by itself that its
    // object went with the scene.
    app.engine().requestLoad(1);
    app.frames(1);
    EXPECT_FALSE(SlSingleton::instance.get().alive());

    // The next scene's object finds no live instance and takes the place.
    app.engine().requestLoad(2);
    app.frames(1);
    ASSERT_TRUE(SlSingleton::instance.get().alive());
    // The first get reads the class-wide value, the second follows the handle to the script. Its
    // object must be the new scene's "Single", not the unloaded one.
    EXPECT_EQ(&SlSingleton::instance.get().get().gameObject(), app.scene().findPath("Single"));
}

TEST(MalformedSceneFile, LeavesTheOldSceneInPlaceWithOneClearMessage) {
    auto app = rstest::TestApp::fromContent({
        {"scenes.json",
         R"({"scenes": [{"name": "Good", "file": "scenes/good.json"}, {"name": "Broken", "file": "scenes/broken.json"}]})"},
        {"scenes/good.json", R"({"objects": [{"name": "Keeper"}]})"},
        {"scenes/broken.json", "{\"objects\": [\n  {\"name\": \"A\",}\n]}"},
    });
    app->load(0);
    app->frames(1);
    // Capture starts after "Good" has loaded and run, so the line count covers the failed load
    // alone.
    rstest::captureStderr();
    app->engine().requestLoad("Broken");
    app->frames(2);
    const std::string err = rstest::capturedStderr();
    EXPECT_EQ(app->scene().name(), "Good");
    ASSERT_NE(app->scene().find("Keeper"), nullptr);
    // The stray comma sits on the second line of the broken text, hence the 2 after the file name.
    EXPECT_NE(err.find("scenes/broken.json:2:"), std::string::npos) << err;
    // Exactly one newline means one message, even after the extra frame.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_EQ(app->traced("fault").size(), 1u);
}

// This text is valid JSON, but "objects" is an object where the good scene has a list. The message
// has to name the file; no line number is required.
TEST(MalformedSceneFile, OfTheWrongShapeIsAlsoOneClearMessage) {
    auto app = rstest::TestApp::fromContent({
        {"scenes.json",
         R"({"scenes": [{"name": "Good", "file": "scenes/good.json"}, {"name": "Odd", "file": "scenes/odd.json"}]})"},
        {"scenes/good.json", R"({"objects": [{"name": "Keeper"}]})"},
        {"scenes/odd.json", R"({"objects": {"name": "NotAList"}})"},
    });
    app->load(0);
    rstest::captureStderr();
    app->engine().requestLoad(1);
    app->frames(1);
    const std::string err = rstest::capturedStderr();
    EXPECT_EQ(app->scene().name(), "Good");
    EXPECT_NE(err.find("scenes/odd.json"), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

}  // namespace

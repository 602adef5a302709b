// The content loader: one issue line per fault naming file, object and field; malformed files
// as one clear error; includes and prefabs; and `railsite check` over a whole folder.
#include "engine/content.hpp"

#include <gtest/gtest.h>

#include "app/cli.hpp"
#include "engine/rendering.hpp"
#include "engine/script.hpp"
#include "support/test_app.hpp"
#include "support/stream_capture.hpp"

namespace {

// Runs the content loader and the folder check on small JSON files written to a temporary folder.
// Two script types give the JSON something to set: one has fields of many kinds, the other is the
// target of component references. A helper writes the files, makes a loader and an engine and
// builds scene S, after which a test looks at the scene, the list of issues or the text of a
// ContentError. Issues leave a usable scene behind, while a ContentError ends the build. The check
// tests call runCheck instead and read its exit status and captured output.
class CtOther : public rs::Script {
public:
    int level = 0;
    static void describe(rs::TypeBuilder<CtOther>& t) { t.field("level", &CtOther::level); }
};
RAILSITE_SCRIPT(CtOther)

// One field of every kind content can set, one of working state and one class-wide value.
class CtProbe : public rs::Script {
public:
    rs::Ref<rs::GameObject> target;
    rs::RefList<rs::GameObject> items;
    rs::Ref<CtOther> other;
    int count = 0;
    float speed = 0;
    std::string word;
    rs::Material mat;
    rs::List<rs::Binding> onDone;
    static rs::ClassValue<int> shared;
    // Does nothing when called; it gives bindings in the JSON a method that exists, in contrast to
    // the missing "Nope".
    void Done() {}
    static void describe(rs::TypeBuilder<CtProbe>& t) {
        t.field("target", &CtProbe::target);
        t.field("items", &CtProbe::items);
        t.field("other", &CtProbe::other);
        t.field("count", &CtProbe::count);
        t.field("speed", &CtProbe::speed);
        t.field("word", &CtProbe::word);
        t.field("mat", &CtProbe::mat);
        t.field("onDone", &CtProbe::onDone);
        // Described as private, so a scene file that sets "secret" gets the issue "is working
        // state" where a plain field would take the value.
        t.privateField("secret", &CtProbe::secret_);
        // One value shared by the class, so a single component in a scene file may not set it;
        // trying gives the issue "is class-wide".
        t.classField("shared", &shared);
        t.method("Done", &CtProbe::Done);
    }

private:
    int secret_ = 0;
};
rs::ClassValue<int> CtProbe::shared{0};
RAILSITE_SCRIPT(CtProbe)

using Files = std::vector<std::pair<std::string, std::string>>;

// A content folder in a temporary directory, loaded and checked by the real loader.
struct Content {
    explicit Content(const Files& files) {
        // Paths are relative to the content folder, which is a subfolder of the temporary one.
        // That leaves room beside it for the save folder and for files that content must not
        // reach. The files are written before the loader exists, and the loader comes before the
        // engine because the engine's options take the loader's builder.
        for (auto& [rel, text] : files) dir.write("content/" + rel, text);
        loader = std::make_unique<rs::ContentLoader>(dir.path() / "content");
        engine = std::make_unique<rs::Engine>(
            rs::Engine::Options{{{"S", "scenes/s.json"}}, loader->builder(), dir.path() / "save", false});
    }
    /// Builds scene S; its issues are kept in `issues`.
    std::unique_ptr<rs::Scene> build() { return loader->build(*engine, {"S", "scenes/s.json"}, 0, issues); }
    /// The message of the ContentError that building raises, or "" when none does.
    std::string error() {
        // Only a ContentError becomes text; another exception leaves this method and fails the
        // test. The built scene is dropped at once, but its issues stay in the member, which is
        // how OddShapes can call this and then look at the issues.
        try {
            build();
        } catch (const rs::ContentError& e) {
            return e.what();
        }
        return "";
    }
    // Declared first and so destroyed last: members go in reverse order, the engine before the
    // loader whose builder it was given, and both before the folder they were pointed at.
    rstest::TempDir dir;
    std::unique_ptr<rs::ContentLoader> loader;
    std::unique_ptr<rs::Engine> engine;
    std::vector<rs::ContentIssue> issues;
};

// One faulty component and the issue it must give. componentJson is a whole JSON object; field is
// "" when the fault lies in the component itself, such as an unknown type; message needs to be
// only a part of the issue's message.
struct IssueCase {
    const char* name;
    const char* componentJson;  // spliced into the scene file
    const char* component;
    const char* field;
    const char* message;
};

class FieldIssues : public ::testing::TestWithParam<IssueCase> {};

TEST_P(FieldIssues, AreOneLineNamingFileObjectAndField) {
    const IssueCase c = GetParam();
    // The component text lands in the open "components" list of Crane, and the tail closes that
    // list, Crane, the children, Site, the objects list and the file. Cases can therefore refer to
    // "Site" and "Site/Crane" as objects that exist.
    Content content(
        Files{{"scenes/s.json", R"({"objects": [{"name": "Site", "children": [{"name": "Crane", "components": [)" +
                                    std::string(c.componentJson) + "]}]}]}"}});
    auto scene = content.build();
    // Exactly one: a fault that is reported twice, or that sets off a second issue, fails here.
    // Asserted, not just expected, because the next line takes the first element.
    ASSERT_EQ(content.issues.size(), 1u);
    const rs::ContentIssue& i = content.issues[0];
    EXPECT_EQ(i.file, "scenes/s.json");
    EXPECT_EQ(i.object, "Site/Crane");
    EXPECT_EQ(i.component, c.component);
    EXPECT_EQ(i.field, c.field);
    EXPECT_NE(i.message.find(c.message), std::string::npos) << i.text();
    // The start of the printed line, with the field part left out when there is none:
    // "scenes/s.json: object 'Site/Crane', CtProbe.speeed" for the misspelt field, but
    // "scenes/s.json: object 'Site/Crane', CtNoSuchScript" for the unknown type.
    const std::string where = std::string("scenes/s.json: object 'Site/Crane', ") + c.component +
                              (*c.field ? std::string(".") + c.field : "");
    // Searching backwards from position 0 can match only at the very start, so this tests for a
    // prefix.
    EXPECT_EQ(i.text().rfind(where, 0), 0u) << i.text();
    // The scene still loads; the faulty value is simply not set.
    EXPECT_NE(scene->findPath("Site/Crane"), nullptr);
}

// The numbers sit just past the limits or far beyond them. With a 32-bit int, 4294967297 is 2^32 +
// 1 and would wrap to 1, and -2147483649 is one below the smallest value. 1e20 is whole yet still
// too large, so it gets the range message and not the plain one that 2.5 gets. 1e39 exceeds the
// largest float, about 3.4e38. The function at the end turns a case's name into the test's name,
// so names must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Faults, FieldIssues,
    ::testing::Values(
        IssueCase{"UnknownComponentType", R"({"type": "CtNoSuchScript"})", "CtNoSuchScript", "",
                  "is not a known component type"},
        IssueCase{"UnknownField", R"({"type": "CtProbe", "speeed": 2})", "CtProbe", "speeed",
                  "is not a field of CtProbe"},
        IssueCase{"TextForAWholeNumber", R"({"type": "CtProbe", "count": "three"})", "CtProbe", "count",
                  "must be a whole number"},
        IssueCase{"FractionForAWholeNumber", R"({"type": "CtProbe", "count": 2.5})", "CtProbe", "count",
                  "must be a whole number"},
        IssueCase{"ListForANumber", R"({"type": "CtProbe", "speed": [1]})", "CtProbe", "speed", "must be a number"},
        IssueCase{"ListForAReference", R"({"type": "CtProbe", "target": ["Site"]})", "CtProbe", "target",
                  "must be an object path or null"},
        IssueCase{"NumberForAText", R"({"type": "CtProbe", "word": 5})", "CtProbe", "word", "must be a text"},
        IssueCase{"DanglingPath", R"({"type": "CtProbe", "target": "Site/Nowhere"})", "CtProbe", "target",
                  "refers to \"Site/Nowhere\", which is not in the scene"},
        IssueCase{"DanglingPathInAList", R"({"type": "CtProbe", "items": ["Site", "Site/Gone"]})", "CtProbe", "items",
                  "\"Site/Gone\""},
        IssueCase{"ObjectWithoutTheComponent", R"({"type": "CtProbe", "other": "Site"})", "CtProbe", "other",
                  "lacks the component"},
        IssueCase{"WorkingState", R"({"type": "CtProbe", "secret": 1})", "CtProbe", "secret", "is working state"},
        IssueCase{"ClassWideValue", R"({"type": "CtProbe", "shared": 2})", "CtProbe", "shared", "is class-wide"},
        IssueCase{"UnknownMaterial", R"({"type": "CtProbe", "mat": "gold"})", "CtProbe", "mat",
                  "names the material \"gold\""},
        IssueCase{
            "BindingToAnUnknownMethod",
            R"({"type": "CtProbe", "onDone": [{"target": "Site/Crane", "component": "CtProbe", "method": "Nope"}]})",
            "CtProbe", "onDone", "not a public method"},
        IssueCase{"SwitchThatIsNotAFlag", R"({"type": "CtProbe", "enabled": "yes"})", "CtProbe", "enabled",
                  "must be true or false"},
        // Out of range values used to wrap or turn into infinity without a word.
        IssueCase{"WholeNumberBeyondInt", R"({"type": "CtProbe", "count": 4294967297})", "CtProbe", "count",
                  "must be a whole number from"},
        IssueCase{"NegativeWholeNumberBeyondInt", R"({"type": "CtProbe", "count": -2147483649})", "CtProbe", "count",
                  "must be a whole number from"},
        IssueCase{"WholeNumberWrittenAsAHugeFraction", R"({"type": "CtProbe", "count": 1e20})", "CtProbe", "count",
                  "must be a whole number from"},
        IssueCase{"NumberBeyondFloat", R"({"type": "CtProbe", "speed": 1e39})", "CtProbe", "speed",
                  "within the range of a float"},
        IssueCase{"BindingArgumentBeyondInt",
                  R"({"type": "CtProbe", "onDone": [{"target": "Site/Crane", "component": "CtProbe", "method": "Done",
                      "arg": 9999999999}]})",
                  "CtProbe", "onDone", "within the int range"},
        IssueCase{"UnknownMeshOnARenderer", R"({"type": "MeshRenderer", "mesh": "teapot"})", "MeshRenderer", "mesh",
                  "names the unknown mesh \"teapot\""},
        IssueCase{"UnknownIconOnAButton", R"({"type": "Button", "icon": "bukket"})", "Button", "icon",
                  "names the unknown icon \"bukket\""},
        IssueCase{"UnknownIconOnADriveButton", R"({"type": "DriveButton", "icon": "Arrow_Up"})", "DriveButton",
                  "icon", "names the unknown icon \"Arrow_Up\""},
        IssueCase{"IconThatIsNotAText", R"({"type": "HoldButton", "icon": 3})", "HoldButton", "icon",
                  "must be a text"},
        IssueCase{"ColourChannelAboveOne", R"({"type": "Camera", "background": [0.5, 2, 0.5]})", "Camera",
                  "background", "colour channels must lie from 0 to 1"},
        IssueCase{"ColourChannelBelowZero", R"({"type": "Camera", "background": [0.5, 0.5, 0.5, -0.1]})", "Camera",
                  "background", "colour channels must lie from 0 to 1"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ContentLoader, AMaterialTakesTheSurfaceItNamesOrIsNamedAfter) {
    // Covers the three ways to arrive at a surface: "grass" gives just a colour and takes the
    // surface of its own name, "sleeper" states "wood" outright, and "paint" neither states one
    // nor matches one, so it falls back to Plain.
    Content content(Files{{"scenes/s.json", R"({"materials": {"grass": [0.3, 0.6, 0.2], "sleeper": {"color": [0.4, 0.3, 0.2], "surface": "wood"},
        "paint": [1, 0, 0]}, "objects": [{"name": "A", "components": [{"type": "MeshRenderer", "material": "grass"}]},
        {"name": "B", "components": [{"type": "MeshRenderer", "material": "sleeper"}]},
        {"name": "C", "components": [{"type": "MeshRenderer", "material": "paint"}]}]})"}});
    auto scene = content.build();
    // The streamed text is evaluated only when the assertion fails, that is, when the list has an
    // element, so taking the first one is in range. The other tests that print issues[0] after an
    // empty() check rely on the same thing.
    ASSERT_TRUE(content.issues.empty()) << content.issues[0].text();
    auto surface = [&](const char* path) { return scene->findPath(path)->getComponent<rs::MeshRenderer>()->material.surface; };
    EXPECT_EQ(surface("A"), rs::Surface::Grass);
    EXPECT_EQ(surface("B"), rs::Surface::Wood);
    // In the object form the colour comes from "color"; this makes sure that naming a surface does
    // not lose it.
    EXPECT_FLOAT_EQ(scene->findPath("B")->getComponent<rs::MeshRenderer>()->color().r, 0.4f);
    EXPECT_EQ(surface("C"), rs::Surface::Plain);
}

TEST(ContentLoader, SetsEveryKindOfFieldFromAGoodFile) {
    // References are written in several forms: with and without a leading slash, as a plain name
    // for a root object, and as null. "other" names an object, and the loader picks the CtOther
    // component on it. Helper stands beside Crane and not below it, so the path has to be resolved
    // from the top of the scene. The second binding uses "GameObject" as its component to reach a
    // method of the object itself, with an argument.
    Content content(
        Files{{"scenes/s.json", R"({"materials": {"steel": [0.5, 0.5, 0.55]}, "objects": [{"name": "Site", "children": [
        {"name": "Helper", "components": [{"type": "CtOther", "level": 2}]},
        {"name": "Crane", "components": [{"type": "CtProbe", "target": "Site", "items": ["Site", "/Site/Crane", null],
         "other": "Site/Helper", "count": 3, "speed": 2.5, "word": "Got_It", "mat": "steel", "enabled": false,
         "onDone": [{"target": "Site/Crane", "component": "CtProbe", "method": "Done"},
                    {"target": "Site", "component": "GameObject", "method": "SetActive", "arg": false}]}]}]}]})"}});
    auto scene = content.build();
    EXPECT_TRUE(content.issues.empty()) << content.issues[0].text();
    auto* probe = scene->findPath("Site/Crane")->getComponent<CtProbe>();
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->target.tryGet(), scene->findPath("Site"));
    // A null in a list keeps its place: three entries in the file give three handles, the last of
    // them empty. Dropping it would shift the positions of entries that follow a null.
    ASSERT_EQ(probe->items.size(), 3u);
    EXPECT_EQ(probe->items[1].tryGet(), scene->findPath("Site/Crane"));
    EXPECT_FALSE(probe->items[2].alive());
    EXPECT_EQ(probe->other->level, 2);
    EXPECT_EQ(probe->count, 3);
    EXPECT_FLOAT_EQ(probe->speed, 2.5f);
    EXPECT_EQ(probe->word, "Got_It");
    EXPECT_EQ(probe->mat.name, "steel");
    EXPECT_FLOAT_EQ(probe->mat.color.b, 0.55f);
    // "enabled" is not among the fields that CtProbe describes, yet it can be set on the component
    // like one of them.
    EXPECT_FALSE(probe->enabled());
    EXPECT_EQ(probe->onDone.size(), 2u);
    // Handles filled by content name their field in diagnostics.
    EXPECT_STREQ(probe->items[2].field(), "items");
}

TEST(ContentLoader, MalformedJsonNamesFileLineAndColumn) {
    Content content(Files{{"scenes/s.json", "{\n  \"objects\": [\n    {\"name\": \"A\" \"tag\": \"x\"}\n  ]\n}\n"}});
    const std::string err = content.error();
    EXPECT_EQ(err.rfind("scenes/s.json:3:22: not valid JSON", 0), 0u) << err;
}

// A set of files with one fault. Unlike IssueCase it supplies whole files, so it can bring
// includes and prefabs and can break the JSON itself.
struct ShapeCase {
    const char* name;
    Files files;
    bool error;           // a ContentError rather than an issue
    const char* message;  // part of the error or of the one issue
};

class OddShapes : public ::testing::TestWithParam<ShapeCase> {};

// With `error` set, the build must throw and the issues are not looked at. Otherwise the build
// must finish without throwing and leave exactly one issue, so a fault that moves from one kind to
// the other fails the test even if its wording stays the same.
TEST_P(OddShapes, GiveOneClearErrorOrIssueAndNeverCrash) {
    const ShapeCase c = GetParam();
    Content content(c.files);
    const std::string err = content.error();
    if (c.error) {
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
    } else {
        EXPECT_EQ(err, "");
        ASSERT_EQ(content.issues.size(), 1u);
        EXPECT_NE(content.issues[0].text().find(c.message), std::string::npos) << content.issues[0].text();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, OddShapes,
    ::testing::Values(
        ShapeCase{"ObjectsNotAList", {{"scenes/s.json", R"({"objects": {"name": "A"}})"}}, true, "scenes/s.json"},
        ShapeCase{"ObjectWithoutAName", {{"scenes/s.json", R"({"objects": [{"tag": "x"}]})"}}, true, "has no \"name\""},
        ShapeCase{"ComponentsNotAList",
                  {{"scenes/s.json", R"({"objects": [{"name": "A", "components": {}}]})"}},
                  true,
                  "\"components\" of 'A' must be a list"},
        ShapeCase{"SceneFileMissing", {{"scenes/other.json", "{}"}}, true, "scenes/s.json: cannot be read"},
        ShapeCase{"MaterialOfTexts",
                  {{"scenes/s.json", R"({"materials": {"gold": ["r", "g", "b"]}, "objects": []})"}},
                  false,
                  "material \"gold\" must be a colour"},
        ShapeCase{"MaterialChannelAboveOne",
                  {{"scenes/s.json", R"({"materials": {"hot": [1.5, 0, 0]}, "objects": []})"}},
                  false,
                  "material \"hot\": colour channels must lie from 0 to 1"},
        ShapeCase{"MaterialOfAnUnknownSurface",
                  {{"scenes/s.json", R"({"materials": {"m": {"color": [1, 0, 0], "surface": "lava"}}, "objects": []})"}},
                  false,
                  "material \"m\" has an unknown surface"},
        ShapeCase{"MaterialObjectWithoutColour",
                  {{"scenes/s.json", R"({"materials": {"m": {"surface": "wood"}}, "objects": []})"}},
                  false,
                  "material \"m\" must be a colour or"},
        ShapeCase{"PositionBeyondFloat",
                  {{"scenes/s.json", R"({"objects": [{"name": "A", "position": [0, 1e300, 0]}]})"}},
                  false,
                  "within the range of a float"},
        ShapeCase{"ScaleBeyondFloat",
                  {{"scenes/s.json", R"({"objects": [{"name": "A", "scale": [-4e38, 1, 1]}]})"}},
                  false,
                  "within the range of a float"},
        ShapeCase{"NumberBeyondEveryType",
                  {{"scenes/s.json", R"({"objects": [{"name": "A", "position": [1e400, 0, 0]}]})"}},
                  true,
                  "scenes/s.json: not valid JSON"},
        ShapeCase{"DuplicateKeyInAnObject",
                  {{"scenes/s.json", "{\"objects\": [\n  {\"name\": \"A\", \"active\": true, \"active\": false}]}"}},
                  false,
                  "scenes/s.json:2:33: the key \"active\" appears twice in one object"},
        ShapeCase{"DuplicateKeySpeltWithAnEscape",
                  {{"scenes/s.json", R"({"objects": [], "comment": 1, "comm\u0065nt": 2})"}},
                  false,
                  "the key \"comment\" appears twice"},
        ShapeCase{"DuplicateKeyInAnIncludedFile",
                  {{"scenes/s.json", R"({"objects": [{"include": "a.json"}]})"},
                   {"a.json", R"({"objects": [{"name": "A", "tag": "x", "tag": "y"}]})"}},
                  false,
                  "a.json:1:40: the key \"tag\" appears twice"},
        ShapeCase{"ValueNestedTooDeep",
                  {{"scenes/s.json", R"({"objects": [{"name": "A", "components": [{"type": "CtProbe", "items": )" +
                                         std::string(100000, '[') + std::string(100000, ']') + "}]}]}"}},
                  true,
                  ": nested more than 64 levels deep"},
        ShapeCase{"ShortPosition",
                  {{"scenes/s.json", R"({"objects": [{"name": "A", "position": [1, 2]}]})"}},
                  false,
                  "object 'A': \"position\" must be three numbers"},
        ShapeCase{"UnknownObjectKey",
                  {{"scenes/s.json", R"({"objects": [{"name": "A", "colour": 1}]})"}},
                  false,
                  "unknown key \"colour\""},
        ShapeCase{"PrefabNameNotAText",
                  {{"scenes/s.json", R"({"objects": [{"prefab": "p"}]})"}, {"prefabs/p.json", R"({"name": 5})"}},
                  true,
                  "prefabs/p.json: a prefab holds one object"},
        ShapeCase{"PrefabOutsideItsFolder",
                  {{"scenes/s.json", R"({"objects": [{"prefab": "../scenes/s"}]})"}},
                  true,
                  "must be a plain name"},
        ShapeCase{"SetOnAPathTheInstanceLacks",
                  {{"scenes/s.json", R"({"objects": [{"prefab": "p", "set": {"Arm": {"CtOther": {"level": 1}}}}]})"},
                   {"prefabs/p.json", R"({"name": "P"})"}},
                  false,
                  "\"set\" names \"Arm\""},
        ShapeCase{"SetOfANumber",
                  {{"scenes/s.json", R"({"objects": [{"prefab": "p", "set": {".": 3}}]})"},
                   {"prefabs/p.json", R"({"name": "P"})"}},
                  false,
                  "\"set\" must map component types"},
        ShapeCase{"SetFieldsOfANumber",
                  {{"scenes/s.json", R"({"objects": [{"prefab": "p", "set": {".": {"CtOther": 3}}}]})"},
                   {"prefabs/p.json", R"({"name": "P", "components": [{"type": "CtOther"}]})"}},
                  false,
                  "\"set\" must give this component's fields as an object"},
        ShapeCase{"SetOfAGameObjectOtherThanActive",
                  {{"scenes/s.json", R"({"objects": [{"prefab": "p", "set": {".": {"GameObject": {"name": "Q"}}}}]})"},
                   {"prefabs/p.json", R"({"name": "P"})"}},
                  false,
                  "takes only {\"active\": true or false}"},
        ShapeCase{"AttachToAPathTheInstanceLacks",
                  {{"scenes/s.json", R"({"objects": [{"prefab": "p", "attach": {"Nope": [{"name": "X"}]}}]})"},
                   {"prefabs/p.json", R"({"name": "P"})"}},
                  false,
                  "\"attach\" names \"Nope\""}),
    [](const auto& info) { return std::string(info.param.name); });

// A scene file of objects nested `levels` deep; `innermost` goes into the deepest children list.
std::string nestedObjects(int levels, const std::string& innermost = "") {
    std::string open, close;
    // Adds one object and its open children list per round and gathers the matching ends
    // separately. All the ends are alike, so their order does not matter. Two levels around X give
    // {"objects": [{"name": "N", "children": [{"name": "N", "children": [X]}]}]}.
    for (int i = 0; i < levels; ++i) {
        open += R"({"name": "N", "children": [)";
        close += "]}";
    }
    return R"({"objects": [)" + open + innermost + close + "]}";
}

TEST(ContentLoader, ObjectsNestedBeyondTheLimitAreOneErrorNotACrash) {
    // Each object level is two levels of JSON, so split the chain over included files.
    Files files{{"scenes/s.json", R"({"objects": [{"name": "Top", "children": [{"include": "p0.json"}]}]})"}};
    // The outer object and its list take two JSON levels, each nested object two more, and the
    // include in the deepest list one. At a limit of 64 this gives 30 objects per file and a depth
    // of 2 + 60 + 1 = 63. With 31 objects the depth would be 65, and the JSON limit would strike
    // in place of the object limit under test.
    const int perFile = rs::kMaxJsonDepth / 2 - 2;
    // Rounded up by one file so that the chain passes 3000 objects: at 30 per file that is 101
    // files and 3030 objects, far past the 32 levels that the message names.
    const int parts = 3000 / perFile + 1;
    // Files p0, p1 and so on each include the next one from their deepest children list; the last
    // gets an empty list, which ends the chain. No file includes itself, so the cycle rule stays
    // out of it.
    for (int f = 0; f < parts; ++f)
        files.push_back({"p" + std::to_string(f) + ".json",
                         nestedObjects(perFile, f + 1 < parts ? R"({"include": "p)" + std::to_string(f + 1) + R"(.json"})"
                                                              : "")});
    Content content(files);
    const std::string err = content.error();
    EXPECT_NE(err.find("lies more than 32 levels deep"), std::string::npos) << err;

    // Right at the limit the scene loads.
    Content fits(Files{{"scenes/s.json", nestedObjects(rs::kMaxObjectDepth - 1)}});
    // With limits of 32 object levels and 64 JSON levels, 31 nested objects need 2 + 2 * 31 = 64
    // levels of JSON, which just fits. One more object in this single file would need 66 and fail
    // on JSON depth first.
    EXPECT_EQ(fits.error(), "");
}

TEST(ContentLoader, IncludesSpliceObjectsAndMaterialsInPlace) {
    // Include paths start at the content folder, not at the folder of the file that holds them:
    // the scene lies in scenes/ and still writes "parts/site.json". An include works both in the
    // top list and in a children list. Holder's component uses a child and a material that come
    // from two different included files, so both must be in place before its fields are set.
    Content content(Files{{"scenes/s.json", R"({"objects": [
            {"include": "parts/site.json"},
            {"name": "Holder", "children": [{"include": "parts/kids.json"}],
             "components": [{"type": "CtProbe", "target": "Holder/Kid", "mat": "gold"}]}]})"},
                          {"parts/site.json", R"({"materials": {"gold": [1, 0.8, 0]}, "objects": [{"name": "Site"}]})"},
                          {"parts/kids.json", R"({"objects": [{"name": "Kid"}, {"name": "Kid2"}]})"}});
    auto scene = content.build();
    EXPECT_TRUE(content.issues.empty()) << content.issues[0].text();
    // Site and Holder: the include entry is replaced by what it brings and leaves no object of its
    // own.
    ASSERT_EQ(scene->roots().size(), 2u);
    EXPECT_EQ(scene->roots()[0]->name(), "Site");
    EXPECT_EQ(scene->findPath("Holder")->childCount(), 2);
    auto* probe = scene->findPath("Holder")->getComponent<CtProbe>();
    EXPECT_EQ(probe->target.tryGet(), scene->findPath("Holder/Kid"));
    EXPECT_EQ(probe->mat.name, "gold");
}

TEST(ContentLoader, KeptFilesGiveTheSameSceneAndIssuesUntilAFileChanges) {
    Content content(Files{{"scenes/s.json", R"({"objects": [{"name": "A", "name": "Site"}, {"include": "parts/kid.json"}]})"},
                          {"parts/kid.json", R"({"objects": [{"name": "Kid"}]})"}});
    // From here on parsed files are kept between builds. A kept file must still yield its issues,
    // so what was found while parsing cannot be lost when the parse is skipped.
    content.loader->keepParsedFiles();
    for (int round = 0; round < 2; ++round) {
        // Both rounds hand over the same list, so it is emptied to count the issues of this round
        // alone.
        content.issues.clear();
        auto scene = content.build();
        // The object is written with the names "A" and then "Site"; the repeated key is an issue,
        // and the later value is the one that counts.
        EXPECT_NE(scene->findPath("Site"), nullptr) << "build " << round;
        EXPECT_NE(scene->findPath("Kid"), nullptr) << "build " << round;
        ASSERT_EQ(content.issues.size(), 1u) << "build " << round << ": the repeated key is reported every time";
        EXPECT_NE(content.issues[0].message.find("appears twice"), std::string::npos);
    }
    // An edited file is read again, by the loader and by its copies.
    content.dir.write("content/parts/kid.json", R"({"objects": [{"name": "Grown"}]})");
    // Copied after the edit from a loader that has already built with the old text, so a copy that
    // trusted what was kept would still produce Kid.
    const rs::ContentLoader copy = *content.loader;
    auto scene = copy.build(*content.engine, {"S", "scenes/s.json"}, 0, content.issues);
    EXPECT_EQ(scene->findPath("Kid"), nullptr);
    EXPECT_NE(scene->findPath("Grown"), nullptr);
}

// Files whose include or prefab must be turned down, with a part of the ContentError that says
// why.
struct RefusedInclude {
    const char* name;
    Files files;
    const char* message;
};

class RefusedIncludes : public ::testing::TestWithParam<RefusedInclude> {};

TEST_P(RefusedIncludes, AreOneClearError) {
    Content content(GetParam().files);
    // Put beside the content folder, where "../secret.json" and "scenes/../../secret.json" both
    // lead when followed from it. The target really exists, so the refusal has to come from the
    // rule about the folder and not from a file that cannot be found.
    content.dir.write("secret.json", R"({"objects": [{"name": "Leaked"}]})");
    const std::string err = content.error();
    EXPECT_NE(err.find(GetParam().message), std::string::npos) << err;
}

// A cycle is reported by the file that closes it: the scene includes a, a includes b, and b asks
// for a again, so the message starts with b.json. Writing "./a.json" for "a.json" must not hide
// the repeat, which calls for comparing files and not the text of the paths. Prefabs can loop in
// the same way and have a message of their own.
INSTANTIATE_TEST_SUITE_P(
    Includes, RefusedIncludes,
    ::testing::Values(RefusedInclude{"Cycle",
                                     {{"scenes/s.json", R"({"objects": [{"include": "a.json"}]})"},
                                      {"a.json", R"({"objects": [{"include": "b.json"}]})"},
                                      {"b.json", R"({"objects": [{"include": "a.json"}]})"}},
                                     "b.json: \"a.json\" includes itself"},
                      RefusedInclude{
                          "CycleSpelledDifferently",
                          {{"scenes/s.json", R"({"objects": [{"include": "a.json"}]})"},
                           {"a.json", R"({"objects": [{"name": "X", "children": [{"include": "./a.json"}]}]})"}},
                          "includes itself"},
                      RefusedInclude{"PrefabContainingItself",
                                     {{"scenes/s.json", R"({"objects": [{"prefab": "loop"}]})"},
                                      {"prefabs/loop.json", R"({"name": "L", "children": [{"prefab": "loop"}]})"}},
                                     "prefab \"loop\" contains itself"},
                      RefusedInclude{"ParentFolder",
                                     {{"scenes/s.json", R"({"objects": [{"include": "../secret.json"}]})"}},
                                     "must lie inside the content folder"},
                      RefusedInclude{"ParentFolderInTheMiddle",
                                     {{"scenes/s.json", R"({"objects": [{"include": "scenes/../../secret.json"}]})"}},
                                     "must lie inside the content folder"},
                      RefusedInclude{"AbsolutePath",
                                     {{"scenes/s.json", R"({"objects": [{"include": "/etc/hostname"}]})"}},
                                     "must lie inside the content folder"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ContentLoader, IncludeThroughASymbolicLinkLeavingTheFolderIsRefused) {
    // This include path has no ".." and is not absolute, so its text looks as if it stayed inside.
    // Where it leads shows only once the link is resolved.
    Content content(Files{{"scenes/s.json", R"({"objects": [{"include": "parts/linked/secret.json"}]})"},
                          {"inside.json", R"({"objects": [{"name": "Fine"}]})"}});
    content.dir.write("outside/secret.json", R"({"objects": [{"name": "Leaked"}]})");
    std::filesystem::create_directories(content.dir.path() / "content/parts");
    // Makes content/parts/linked point to the folder outside, which holds a readable secret.json.
    // The parent folder has to exist first, hence the call before this one.
    std::filesystem::create_directory_symlink(content.dir.path() / "outside", content.dir.path() / "content/parts/linked");
    EXPECT_NE(content.error().find("\"parts/linked/secret.json\" must lie inside the content folder"), std::string::npos)
        << content.error();

    // A link that stays inside the folder is followed as before.
    std::filesystem::create_symlink(content.dir.path() / "content/inside.json", content.dir.path() / "content/alias.json");
    content.dir.write("content/scenes/s.json", R"({"objects": [{"include": "alias.json"}]})");
    // The same loader builds again from the rewritten scene file. alias.json is a link as well,
    // but its target inside.json lies within the content folder, so links as such are not refused.
    auto scene = content.build();
    EXPECT_NE(scene->findPath("Fine"), nullptr);
}

TEST(Prefabs, ResolveTheirOwnPathsPerInstanceAndTakeOverrides) {
    // Paths inside the prefab file start at the instance: "." is its root and "Boom/Hook" becomes
    // CraneA/Boom/Hook or CraneB/Boom/Hook. Paths given in the scene file under "set" and "attach"
    // split in two: the keys pick an object within the instance, while references among the values
    // are resolved from the top of the scene.
    Content content(Files{{"prefabs/crane.json", R"({"name": "Crane",
            "children": [{"name": "Boom", "children": [{"name": "Hook"}], "components": [{"type": "CtOther"}]}],
            "components": [{"type": "CtProbe", "target": "Boom/Hook", "items": [".", "Boom"], "other": "Boom",
                            "count": 1}]})"},
                          {"scenes/s.json", R"({"objects": [
            {"prefab": "crane", "name": "CraneA", "position": [1, 2, 3]},
            {"prefab": "crane", "name": "CraneB", "active": false, "tag": "Crane",
             "set": {".": {"CtProbe": {"count": 5, "target": "CraneA/Boom"}}, "Boom": {"CtOther": {"level": 3}},
                     "Boom/Hook": {"GameObject": {"active": false}}},
             "children": [{"name": "Extra"}],
             "attach": {"Boom/Hook": [{"name": "Grab", "components": [{"type": "CtProbe", "target": "CraneA/Boom"}]}]}}]})"}});
    auto scene = content.build();
    EXPECT_TRUE(content.issues.empty()) << content.issues[0].text();

    auto* a = scene->findPath("CraneA")->getComponent<CtProbe>();
    // The prefab's own name is "Crane", but the instance's name takes its place before paths are
    // resolved, so the target is found below CraneA.
    EXPECT_EQ(a->target.tryGet(), scene->findPath("CraneA/Boom/Hook"));
    EXPECT_EQ(a->items[0].tryGet(), scene->findPath("CraneA"));
    EXPECT_EQ(a->items[1].tryGet(), scene->findPath("CraneA/Boom"));
    EXPECT_EQ(&a->other->gameObject(), scene->findPath("CraneA/Boom"));
    EXPECT_EQ(a->count, 1);
    EXPECT_EQ(scene->findPath("CraneA")->localPosition(), rs::Vec3(1, 2, 3));

    // CraneB is switched off in the file and is still found by its path, as are the objects below
    // it.
    rs::GameObject* b = scene->findPath("CraneB");
    auto* bp = b->getComponent<CtProbe>();
    EXPECT_EQ(bp->count, 5);
    EXPECT_EQ(bp->target.tryGet(), scene->findPath("CraneA/Boom"));  // written in the scene: from the top
    // "set" replaced count and target but did not mention items, so the prefab's list stands and
    // points into CraneB, not into CraneA.
    EXPECT_EQ(bp->items[1].tryGet(), scene->findPath("CraneB/Boom"));
    EXPECT_EQ(scene->findPath("CraneB/Boom")->getComponent<CtOther>()->level, 3);
    // The override for CraneB must not reach the prefab's shared text: CraneA keeps the default
    // level 0 while CraneB has 3.
    EXPECT_EQ(scene->findPath("CraneA/Boom")->getComponent<CtOther>()->level, 0);
    EXPECT_FALSE(b->activeSelf());
    EXPECT_EQ(b->tag(), "Crane");
    // Children given on the instance join the prefab's own children, since Boom is still found
    // under CraneB as well.
    EXPECT_NE(scene->findPath("CraneB/Extra"), nullptr);
    // Attached objects go below the prefab's own; their paths follow the scene file.
    rs::GameObject* grab = scene->findPath("CraneB/Boom/Hook/Grab");
    ASSERT_NE(grab, nullptr);
    EXPECT_EQ(grab->getComponent<CtProbe>()->target.tryGet(), scene->findPath("CraneA/Boom"));
    EXPECT_EQ(scene->findPath("CraneA/Boom/Hook/Grab"), nullptr);
    // "set" can hide an object inside one instance only.
    EXPECT_FALSE(scene->findPath("CraneB/Boom/Hook")->activeSelf());
    EXPECT_TRUE(scene->findPath("CraneA/Boom/Hook")->activeSelf());
}

TEST(ContentCheck, ReportsEveryFaultAndExitsNonZero) {
    rstest::TempDir dir;
    // Three scenes with one, two and one faults. The broken c.json cannot be built at all, yet the
    // faults of the others must still be listed, so the check has to go on from scene to scene and
    // not stop at the first trouble.
    dir.write("content/scenes.json", R"({"scenes": [{"name": "A", "file": "a.json"}, {"name": "B", "file": "b.json"},
                                                     {"name": "C", "file": "c.json"}]})");
    dir.write("content/a.json", R"({"objects": [{"name": "X", "components": [{"type": "CtProbe", "cuont": 1}]}]})");
    dir.write("content/b.json", R"({"objects": [{"name": "Y", "components": [{"type": "CtProbe", "target": "Z"},
                                                                             {"type": "CtNope"}]}]})");
    dir.write("content/c.json", "{\"objects\": [}");
    // Both captures start before the check runs and are read after it: the faults go to standard
    // error, the summary to standard output.
    rstest::captureStderr();
    rstest::captureStdout();
    const int status = railsite::runCheck(dir.path() / "content");
    const std::string out = rstest::capturedStdout();
    const std::string err = rstest::capturedStderr();
    EXPECT_EQ(status, 1);
    EXPECT_NE(err.find("a.json: object 'X', CtProbe.cuont: is not a field of CtProbe"), std::string::npos) << err;
    EXPECT_NE(err.find("b.json: object 'Y', CtProbe.target: refers to \"Z\""), std::string::npos) << err;
    EXPECT_NE(err.find("b.json: object 'Y', CtNope: is not a known component type"), std::string::npos) << err;
    EXPECT_NE(err.find("c.json:1:"), std::string::npos) << err;
    // One misspelt field in a.json, a dangling path and an unknown type in b.json, and a syntax
    // error in c.json: 1 + 2 + 1 = 4. An error that ends a build counts like a single issue.
    EXPECT_NE(out.find("4 content faults"), std::string::npos) << out;
}

TEST(ContentCheck, CleanContentExitsZero) {
    rstest::TempDir dir;
    dir.write("content/scenes.json", R"({"scenes": [{"name": "A", "file": "a.json"}]})");
    dir.write("content/a.json", R"({"objects": [{"name": "X", "components": [{"type": "CtProbe", "count": 1}]}]})");
    rstest::captureStdout();
    // The counterpart of the test above: the same component with "count" spelt correctly must give
    // status 0 and say so in words, not finish silently.
    const int status = railsite::runCheck(dir.path() / "content");
    const std::string out = rstest::capturedStdout();
    EXPECT_EQ(status, 0);
    EXPECT_NE(out.find("no content faults"), std::string::npos) << out;
}

TEST(ContentCheck, RepeatsInTheBuildListAreFaults) {
    struct Case {
        const char* scenes;
        const char* message;
    };
    // Scenes are counted from 0, so the second entry is "scene 1". In the second case the repeated
    // "name" opens at column 45 of the only line. The third case breaks the folder rule in the
    // build list itself, before any scene is read from there.
    for (const Case& c : {Case{R"({"scenes": [{"name": "A", "file": "a.json"}, {"name": "A", "file": "a.json"}]})",
                               "scenes.json: scene 1 is named \"A\" like scene 0"},
                          Case{R"({"scenes": [{"name": "A", "file": "a.json", "name": "B"}]})",
                               "scenes.json:1:45: the key \"name\" appears twice"},
                          Case{R"({"scenes": [{"name": "A", "file": "../a.json"}]})",
                               "the scene file \"../a.json\" must lie inside the content folder"},
                          // Found by fuzzing: a number beyond every type aborted the checker.
                          Case{R"({"scenes": 1e400})", "scenes.json: not valid JSON"}}) {
        // A fresh folder for each case, so nothing written for one can affect the next.
        rstest::TempDir dir;
        dir.write("content/scenes.json", c.scenes);
        // The scene file itself has no faults, which leaves the build list as the source of the
        // expected message.
        dir.write("content/a.json", R"({"objects": []})");
        rstest::captureStderr();
        rstest::captureStdout();
        const int status = railsite::runCheck(dir.path() / "content");
        // The text is not needed, but the call ends the capture begun above, so the next round can
        // begin its own.
        rstest::capturedStdout();
        const std::string err = rstest::capturedStderr();
        EXPECT_EQ(status, 1) << c.scenes;
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
    }
}

TEST(ContentCheck, AMissingBuildListIsOneFault) {
    rstest::TempDir dir;
    rstest::captureStderr();
    // The folder "nowhere" is not created, so the build list cannot be read. The check must report
    // that as a fault with status 1 and name scenes.json; an exception that escaped would fail the
    // test.
    const int status = railsite::runCheck(dir.path() / "nowhere");
    const std::string err = rstest::capturedStderr();
    EXPECT_EQ(status, 1);
    EXPECT_NE(err.find("scenes.json"), std::string::npos) << err;
}

}  // namespace

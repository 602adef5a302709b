// What a frame draws: only shown objects with switched-on renderers, each in its own colour,
// seen through the right camera, with widgets in order and the sounds that play.
#include "desktop/frame_view.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <glm/gtc/matrix_transform.hpp>

#include "desktop/body_smoother.hpp"
#include "engine/game_object.hpp"
#include "support/test_app.hpp"

using railsite::desktop::FrameView;
using railsite::desktop::MeshInstance;
using railsite::desktop::MeshKind;

namespace {

// Wraps the given objects, written as comma-separated JSON, and the material table into a
// one-scene project and loads it. The views below keep pointers to the cameras, widgets and sounds
// of that scene, so a test must hold the returned app for as long as it reads its view.
std::unique_ptr<rstest::TestApp> sceneOf(const std::string& objects, const std::string& materials = "{}") {
    auto app = rstest::TestApp::fromContent({
        {"scenes.json", R"({ "scenes": [ { "name": "S", "file": "s.json" } ] })"},
        {"s.json", R"({ "materials": )" + materials + R"(, "objects": [ )" + objects + " ] }"},
    });
    app->load();
    return app;
}

// Joins the per-kind lists in kind order, the opaque part of a kind before its translucent part.
// That is neither scene order nor drawing order, so use it for a count or a lone instance.
std::vector<MeshInstance> all(const FrameView& v) {
    std::vector<MeshInstance> out;
    for (int k = 0; k < railsite::desktop::kMeshKinds; ++k) {
        out.insert(out.end(), v.opaque[k].begin(), v.opaque[k].end());
        out.insert(out.end(), v.translucent[k].begin(), v.translucent[k].end());
    }
    return out;
}

// Where a world point lands on the screen, in normalised device coordinates.
glm::vec3 ndc(const FrameView& v, const glm::vec3& p) {
    // The divide by w turns clip space into the screen's -1 to 1 range. It is meaningful for
    // points in front of the eye; behind a perspective camera w is negative and the signs of x and
    // y flip.
    const glm::vec4 clip = v.view.projection * v.view.view * glm::vec4(p, 1);
    return glm::vec3(clip) / clip.w;
}

// Names the material "red", so a scene that uses this text passes a material table with a "red"
// entry.
const char* kBox = R"({ "type": "MeshRenderer", "mesh": "box", "material": "red" })";

}  // namespace

TEST(FrameView, DrawsOnlyShownObjectsWithSwitchedOnRenderers) {
    auto app = sceneOf(std::string(R"(
        { "name": "Shown", "components": [ )") +
                           kBox + R"( ] },
        { "name": "Hidden", "active": false, "components": [ )" +
                           kBox + R"( ] },
        { "name": "Parent", "active": false, "children": [ { "name": "Child", "components": [ )" +
                           kBox + R"( ] } ] },
        { "name": "Off", "components": [ { "type": "MeshRenderer", "enabled": false, "mesh": "box" } ] })",
                       R"({ "red": [1, 0, 0] })");
    FrameView v;
    v.gather(app->scene(), nullptr, 16.0f / 9);
    // "Hidden" is off itself, "Child" is off through its parent, and "Off" has a disabled
    // renderer. That leaves "Shown".
    ASSERT_EQ(v.instanceCount(), 1u);

    // Switching renderers and objects is seen on the next frame.
    app->scene().findPath("Off")->getComponent<rs::MeshRenderer>()->setEnabled(true);
    // Turning the parent on shows "Child" without touching the child itself. With "Off" switched
    // on above and "Shown" hidden below, the count goes 1 + 2 - 1 = 2.
    app->scene().findPath("Parent")->setActive(true);
    app->scene().findPath("Shown")->setActive(false);
    v.gather(app->scene(), nullptr, 16.0f / 9);
    // The same view is gathered again, so this count also shows that a gather replaces the earlier
    // instances instead of adding to them.
    EXPECT_EQ(v.instanceCount(), 2u);

    // The bench's upper bound draws hidden meshes too, but never switched-off renderers.
    app->scene().findPath("Off")->getComponent<rs::MeshRenderer>()->setEnabled(false);
    v.gather(app->scene(), nullptr, 16.0f / 9, true);
    // "Shown" and "Hidden" count although both are inactive now, and "Child" counts as before.
    // "Off" is an active object, but its renderer is off, so it stays out.
    EXPECT_EQ(v.instanceCount(), 3u);
}

TEST(FrameView, EachObjectKeepsItsOwnColourAndMesh) {
    auto app = sceneOf(R"(
        { "name": "A", "position": [1, 2, 3], "components": [ { "type": "MeshRenderer", "mesh": "sphere", "material": "grey" } ] },
        { "name": "B", "components": [ { "type": "MeshRenderer", "mesh": "sphere", "material": "grey" } ] },
        { "name": "C", "components": [ { "type": "MeshRenderer", "mesh": "plane", "material": "glass" } ] },
        { "name": "D", "components": [ { "type": "MeshRenderer", "mesh": "teapot" } ] })",
                       R"({ "grey": [0.5, 0.5, 0.5], "glass": [0.2, 0.4, 1, 0.5] })");
    // A and B name the same material. Recolouring A's renderer must leave the shared "grey" alone,
    // which B's colour shows below.
    app->scene().findPath("A")->getComponent<rs::MeshRenderer>()->setColor(rs::Color{0, 1, 0, 1});
    FrameView v;
    v.gather(app->scene(), nullptr, 1);

    const auto& spheres = v.opaque[static_cast<int>(MeshKind::Sphere)];
    // Asserted, because the next lines index the list. Instances of one kind keep scene order
    // here, so index 0 is A and index 1 is B.
    ASSERT_EQ(spheres.size(), 2u);
    EXPECT_EQ(spheres[0].color, glm::vec4(0, 1, 0, 1));
    // glm stores matrices by column, so model[3] holds the translation.
    EXPECT_EQ(glm::vec3(spheres[0].model[3]), glm::vec3(1, 2, 3));
    // A material given as three numbers gets alpha 1 and stays with the opaque instances; "glass"
    // has a fourth number, 0.5, and goes to the translucent ones.
    EXPECT_EQ(spheres[1].color, glm::vec4(0.5f, 0.5f, 0.5f, 1));
    // See-through colours are drawn in their own pass; an unknown mesh is drawn as a box.
    EXPECT_EQ(v.translucent[static_cast<int>(MeshKind::Plane)].size(), 1u);
    // D names no material either, so its place in this list also shows that a renderer without one
    // is drawn solid.
    EXPECT_EQ(v.opaque[static_cast<int>(MeshKind::Box)].size(), 1u);
}

TEST(FrameView, ChildrenFollowTheirParentsTransform) {
    auto app = sceneOf(std::string(R"(
        { "name": "Crane", "position": [10, 0, 0], "rotation": [0, 90, 0], "scale": [2, 2, 2],
          "children": [ { "name": "Hook", "position": [0, 1, 1], "components": [ )") +
                           kBox + R"( ] } ] })",
                       R"({ "red": [1, 0, 0] })");
    FrameView v;
    v.gather(app->scene(), nullptr, 1);
    const auto drawn = all(v);
    ASSERT_EQ(drawn.size(), 1u);
    // The hook's local (0, 1, 1) is scaled to (0, 2, 2), turned by 90 degrees about Y to (2, 2, 0)
    // and moved by the crane's 10 along X, which puts it at (12, 2, 0). Comparing whole matrices
    // checks its turn and size as well as its place.
    const glm::mat4 expected = app->scene().findPath("Crane/Hook")->worldMatrix();
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) EXPECT_NEAR(drawn[0].model[c][r], expected[c][r], 1e-5f);
}

TEST(FrameView, TheShownSwitchedOnCameraWithTheHighestDepthRenders) {
    auto app = sceneOf(R"(
        { "name": "Low", "components": [ { "type": "Camera", "depth": 1, "background": [1, 0, 0] } ] },
        { "name": "High", "components": [ { "type": "Camera", "depth": 5, "background": [0, 1, 0] } ] },
        { "name": "HiddenTop", "active": false, "components": [ { "type": "Camera", "depth": 9 } ] },
        { "name": "OffTop", "components": [ { "type": "Camera", "enabled": false, "depth": 9 } ] })");
    FrameView v;
    // "HiddenTop" and "OffTop" have depth 9 and would beat "High" with its 5 if the object's
    // active flag or the camera's enabled flag were ignored.
    v.gather(app->scene(), nullptr, 1);
    ASSERT_NE(v.view.camera, nullptr);
    EXPECT_EQ(v.view.camera->gameObject().name(), "High");
    // The background comes from the chosen camera, not from the first one in the scene, which is
    // red.
    EXPECT_EQ(v.view.background, (rs::Color{0, 1, 0, 1}));

    // With "High" hidden the choice falls to the next highest depth among the usable cameras, 1,
    // and not to the hidden or disabled 9s.
    app->scene().findPath("High")->setActive(false);
    v.gather(app->scene(), nullptr, 1);
    EXPECT_EQ(v.view.camera->gameObject().name(), "Low");
}

TEST(FrameView, ACameraSeesItsForwardWithPlusXOnTheRight) {
    // Turned a quarter to the right, the camera looks along +X; +Z is then on its left.
    auto app = sceneOf(R"({ "name": "Cam", "position": [0, 0, 0], "rotation": [0, 90, 0],
                           "components": [ { "type": "Camera", "fieldOfView": 60 } ] })");
    FrameView v;
    v.gather(app->scene(), nullptr, 1);
    // A point straight ahead has to land in the middle of the screen, whatever the field of view.
    const glm::vec3 ahead = ndc(v, {10, 0, 0});
    EXPECT_NEAR(ahead.x, 0, 1e-5f);
    EXPECT_NEAR(ahead.y, 0, 1e-5f);
    // With 60 degrees and a square window the view reaches 10 * tan(30°) = 5.77 to each side at
    // distance 10, so 3 to the left lands near x = -0.52, well inside the picture.
    EXPECT_LT(ndc(v, {10, 0, 3}).x, 0) << "+Z is on the left when looking along +X";
    EXPECT_GT(ndc(v, {10, 3, 0}).y, 0) << "+Y is up";

    // Unturned, +X is on the right.
    app->scene().findPath("Cam")->setLocalEulerAngles({0, 0, 0});
    // The view matrix is worked out by the gather, so turning the camera has no effect on the view
    // until this call.
    v.gather(app->scene(), nullptr, 1);
    EXPECT_GT(ndc(v, {3, 0, 10}).x, 0);
    // Checks w itself instead of calling ndc(): after dividing by a negative w, a point behind the
    // camera can look as if it were on the screen.
    EXPECT_LT((v.view.projection * v.view.view * glm::vec4(0, 0, -10, 1)).w, 0) << "-Z is behind the camera";
}

// The field of view spans the window's shorter side, so a window held upright still takes in
// the width a lying one has from top to bottom, and not a narrow slice of it.
TEST(FrameView, TheFieldOfViewSpansTheWindowsShorterSide) {
    auto app = sceneOf(R"({ "name": "Cam", "components": [ { "type": "Camera", "fieldOfView": 60 } ] })");
    // About 5.77, the half-extent that a 60 degree angle covers at that distance. A point this far
    // off the axis must therefore land exactly on the edge of the picture.
    const float edge = 10 * std::tan(glm::radians(30.0f));  // 30 degrees off the axis, 10 m ahead
    struct Case {
        const char* window;
        float aspect;
        // True when the width is the shorter side, that is when aspect is below 1. For the square
        // both sides are equal and either choice would do.
        bool acrossTheWidth;
    };
    for (const Case& c : {Case{"landscape 1280x720", 16.0f / 9, false}, Case{"square", 1, false},
                          Case{"portrait 720x1280", 9.0f / 16, true}, Case{"tall portrait 1080x2340", 1080.0f / 2340, true}}) {
        SCOPED_TRACE(c.window);
        FrameView v;
        v.gather(app->scene(), nullptr, c.aspect);
        // The point is moved along the shorter side alone. In the 720x1280 window that is x, so
        // the vertical angle has to widen: its half has the tangent 0.577 / 0.5625 = 1.03, which
        // makes about 91 degrees from top to bottom.
        const glm::vec3 side = ndc(v, {c.acrossTheWidth ? edge : 0, c.acrossTheWidth ? 0 : edge, 10});
        // The absolute value leaves the direction of the axes to the camera test above; here just
        // the distance from the middle counts.
        EXPECT_NEAR(std::abs(c.acrossTheWidth ? side.x : side.y), 1, 1e-4f) << "the angle spans the shorter side";
        EXPECT_NEAR(std::abs(c.acrossTheWidth ? side.y : side.x), 0, 1e-4f);
    }
}

TEST(FrameView, WithoutACameraTheDefaultViewShowsTheScene) {
    auto app = sceneOf(std::string(R"(
        { "name": "Far", "position": [200, 0, 300], "components": [ )") +
                           kBox + R"( ] },
        { "name": "Near", "position": [190, 5, 320], "components": [ )" +
                           kBox + R"( ] })",
                       R"({ "red": [1, 0, 0] })");
    FrameView v;
    // Both boxes lie hundreds of units from the origin, so a close view aimed at the origin would
    // miss them.
    v.gather(app->scene(), nullptr, 16.0f / 9);
    EXPECT_EQ(v.view.camera, nullptr);
    for (const char* name : {"Far", "Near"}) {
        const glm::vec3 p = ndc(v, app->scene().findPath(name)->position());
        EXPECT_LT(glm::abs(p.x), 1) << name;
        EXPECT_LT(glm::abs(p.y), 1) << name;
        // Keeps the point between the near and far planes. It also rejects a point behind a
        // perspective eye, whose x and y could still fall within range after the divide.
        EXPECT_LT(glm::abs(p.z), 1) << name;
    }
}

TEST(FrameView, WidgetsComeInDrawingOrderAndSoundsOnlyWhilePlaying) {
    auto app = sceneOf(R"(
        { "name": "Top", "components": [ { "type": "Image", "order": 5 } ] },
        { "name": "Bottom", "components": [ { "type": "Text", "order": -1 } ] },
        { "name": "MiddleA", "components": [ { "type": "Button", "order": 2 } ] },
        { "name": "MiddleB", "components": [ { "type": "Slider", "order": 2 } ] },
        { "name": "HiddenWidget", "active": false, "components": [ { "type": "Joystick", "order": 0 } ] },
        { "name": "Horn", "components": [ { "type": "AudioSource", "clip": "horn" } ] },
        { "name": "Waiting", "components": [ { "type": "AudioSource", "clip": "beep", "playOnEnable": false } ] })");
    FrameView v;
    v.gather(app->scene(), nullptr, 1);
    std::vector<std::string> names;
    for (auto* w : v.widgets) names.push_back(w->gameObject().name());
    // Sorted by order: -1, 2, 2, 5. "MiddleA" and "MiddleB" tie at 2 and keep their scene order,
    // so the sort has to be stable. The hidden joystick would have come second.
    EXPECT_EQ(names, (std::vector<std::string>{"Bottom", "MiddleA", "MiddleB", "Top"}));
    // "Horn" plays from the start because playOnEnable is not turned off for it; "Waiting" turns
    // it off and is silent until play() is called.
    ASSERT_EQ(v.sounds.size(), 1u);
    EXPECT_EQ(v.sounds[0]->gameObject().name(), "Horn");

    // Goes through the list of the last gather, so it has to come before the next one refills that
    // list.
    v.sounds[0]->stop();
    app->scene().findPath("Waiting")->getComponent<rs::AudioSource>()->play();
    v.gather(app->scene(), nullptr, 1);
    ASSERT_EQ(v.sounds.size(), 1u);
    EXPECT_EQ(v.sounds[0]->gameObject().name(), "Waiting");
}

TEST(FrameView, FullWindowPanelsDrawnFirstFoldIntoTheView) {
    auto app = sceneOf(R"(
        { "name": "Dim", "components": [ { "type": "Image", "size": [1280, 720], "color": [0, 0, 0, 0.5], "order": 0 } ] },
        { "name": "Red", "components": [ { "type": "Image", "size": [1400, 800], "color": [1, 0, 0, 0.5], "order": 1 } ] },
        { "name": "Small", "components": [ { "type": "Image", "size": [100, 100], "order": 2 } ] },
        { "name": "Over", "components": [ { "type": "Image", "size": [1280, 720], "order": 3 } ] })");
    FrameView v;
    v.gather(app->scene(), nullptr, 1);
    // Folding walks the widgets from the bottom up and stops at the first that does not cover the
    // window. "Dim" and "Red" cover 1280x720, "Small" does not, so "Over" stays a widget of its
    // own although it is large enough.
    v.foldBackdrops(railsite::ScreenLayout{1280, 720});
    EXPECT_EQ(v.backdrops, 2u) << "the panel above a smaller widget is drawn as usual";
    // The tint starts at (0, 0, 0, 1), where alpha is the share of the scene that shows. "Dim"
    // halves alpha to 0.5 and adds black; "Red" halves it again to 0.25 and adds 1 * 0.5 to the
    // red.
    EXPECT_FLOAT_EQ(v.tint.r, 0.5f);
    EXPECT_FLOAT_EQ(v.tint.g, 0);
    EXPECT_FLOAT_EQ(v.tint.a, 0.25f) << "a quarter of the scene shows through both";

    // In a wider window the reference-sized panel leaves the sides uncovered.
    v.foldBackdrops(railsite::ScreenLayout{2560, 720});
    EXPECT_EQ(v.backdrops, 0u);
    // There was no gather in between, so this shows that folding starts afresh and drops the
    // earlier tint. With alpha 1 the scene shows unchanged.
    EXPECT_EQ(v.tint, glm::vec4(0, 0, 0, 1));

    // Only what is drawn first folds: a widget under the panels keeps them as they are.
    app->scene().findPath("Small")->getComponent<rs::Image>()->order = -1;
    // The widgets are put in order by the gather, so the new order needs one before folding can
    // see it. "Small" is then the first widget and ends the folding at once.
    v.gather(app->scene(), nullptr, 1);
    v.foldBackdrops(railsite::ScreenLayout{1280, 720});
    EXPECT_EQ(v.backdrops, 0u);
}

TEST(FrameView, ParticlesAreSeeThroughPlanesFacingTheEye) {
    auto app = sceneOf(R"(
        { "name": "Cam", "position": [0, 0, -10], "components": [ { "type": "Camera" } ] },
        { "name": "Dust", "position": [2, 0, 0], "components": [ { "type": "ParticleSystem", "burst": 3, "rate": 0,
          "speed": 0, "startSize": 0.5, "startColor": [1, 0, 0, 0.8], "endColor": [1, 0, 0, 0] } ] },
        { "name": "Gone", "active": false, "components": [ { "type": "ParticleSystem", "burst": 3 } ] })");
    FrameView v;
    v.gather(app->scene(), nullptr, 16.0f / 9);
    // Three from the burst of "Dust"; the three of "Gone" are left out because that object is
    // inactive.
    EXPECT_EQ(v.particleCount(), 3u);
    const auto& planes = v.translucent[static_cast<int>(MeshKind::Plane)];
    // No plane renderer is in this scene, so the list holds particles alone. With speed 0 they
    // stay at the emitter, which makes the position below predictable.
    ASSERT_EQ(planes.size(), 3u);
    const MeshInstance& m = planes[0];
    EXPECT_NEAR(m.color.a, 0.8f, 1e-4);
    // Unshaded: the colour is raised by what the shader's light will take off again.
    const glm::vec3 sun = glm::normalize(v.sun.direction);
    // From the particle at (2, 0, 0) to the camera at (0, 0, -10), which is also the direction the
    // plane should face.
    const glm::vec3 toEye = glm::normalize(glm::vec3(-2, 0, -10));
    const float light = v.sun.ambient + (1 - v.sun.ambient) * std::max(glm::dot(toEye, -sun), 0.0f);
    // The stored red is 1 / light, so it exceeds 1 whenever light is below 1. Clamping it earlier
    // would leave the particle darker than its start colour.
    EXPECT_NEAR(m.color.r * light, 1.0f, 1e-4);
    EXPECT_NEAR(m.model[3].x, 2, 1e-4);
    // Its normal (the plane's Y) points back at the eye, its X to the screen's right.
    const glm::vec3 normal = glm::normalize(glm::vec3(m.model[1]));
    EXPECT_NEAR(glm::dot(normal, glm::normalize(glm::vec3(-2, 0, -10))), 1, 1e-4);
    // The length of the X column is the width of the plane, so it must equal startSize.
    EXPECT_NEAR(glm::length(glm::vec3(m.model[0])), 0.5f, 1e-4);
    // Moving along the plane's X must increase the screen's x; a plane turned the other way about
    // would still pass the normal check.
    EXPECT_GT(ndc(v, glm::vec3(m.model[3]) + glm::vec3(m.model[0])).x, ndc(v, glm::vec3(m.model[3])).x);

    // Hidden, they are gone from the next frame.
    app->scene().findPath("Dust")->setActive(false);
    v.gather(app->scene(), nullptr, 16.0f / 9);
    EXPECT_EQ(v.particleCount(), 0u);
}

// Solid things are drawn nearest first, so what they hide is turned away before it is shaded;
// a big ground whose middle is near still comes after what stands on it.
TEST(FrameView, SolidThingsAreOrderedNearestFirstWithABigGroundLast) {
    // Writes the tag into the colour, so that the order after sorting can be read back from
    // color.x.
    auto at = [](glm::vec3 p, glm::vec3 scale, float tag) {
        // Translation times scale: the size is applied first, so the position itself is not
        // scaled.
        return MeshInstance{glm::scale(glm::translate(glm::mat4(1), p), scale), glm::vec4(tag), glm::vec4(0)};
    };
    const std::vector<MeshInstance> in = {
        at({0, -0.5f, 5}, {400, 1, 400}, 0),  // the ground, its middle right under the eye
        at({0, 0, 30}, {1, 1, 1}, 1),         // far
        at({0, 0, 3}, {1, 1, 1}, 2),          // near
        at({0, 0, -3}, {1, 1, 1}, 3),         // as near, behind: equals keep their order
        at({0, 0, 10}, {1, 1, 1}, 4),
    };
    std::vector<MeshInstance> out;
    // Working space handed in by the caller and passed to both calls below.
    std::vector<std::pair<float, std::uint32_t>> keys;
    railsite::desktop::nearestFirst(in, glm::vec3(0, 2, 0), out, keys);
    std::vector<float> order;
    for (const MeshInstance& m : out) order.push_back(m.color.x);
    // From the eye at (0, 2, 0) the middles are 3.6 (tags 2 and 3), 10.2 (tag 4) and 30.1 (tag 1)
    // away. The ground's middle is 5.6 away and would come third by that measure, so its size has
    // to count too.
    EXPECT_EQ(order, (std::vector<float>{2, 3, 4, 1, 0}));
    // out still holds five instances here, so an empty input has to clear it.
    railsite::desktop::nearestFirst({}, glm::vec3(0), out, keys);
    EXPECT_TRUE(out.empty());
}

// A frame keeps the picture only when nothing it is drawn from changed: each change below,
// alone, must draw it again.
TEST(FrameView, TheRecordOfAViewTellsEveryChangeApart) {
    auto app = sceneOf(R"({ "name": "Camera", "position": [0, 2, -6], "components": [ { "type": "Camera" } ] },
        { "name": "Sun", "components": [ { "type": "Light" } ] },
        { "name": "A", "components": [ { "type": "MeshRenderer", "mesh": "box", "material": "red" } ] },
        { "name": "B", "components": [ { "type": "MeshRenderer", "mesh": "sphere", "material": "glass" } ] })",
                       R"({ "red": [1, 0, 0], "glass": [0.5, 0.5, 1, 0.5] })");
    FrameView recorded;
    recorded.gather(app->scene(), nullptr, 16.0f / 9);
    railsite::desktop::ViewRecord record;
    EXPECT_FALSE(record.sameAs(recorded, 1280, 720)) << "nothing recorded yet";
    record.record(recorded, 1280, 720);
    // The control for the checks below: an unchanged view has to match, or their mismatches would
    // prove nothing.
    EXPECT_TRUE(record.sameAs(recorded, 1280, 720));

    const int box = static_cast<int>(MeshKind::Box), sphere = static_cast<int>(MeshKind::Sphere);
    // The indexes rely on the scene above: A is the one opaque box and B, with alpha 0.5, the one
    // translucent sphere. The first change is just 0.0001, so a coarse tolerance in the comparison
    // would fail.
    const std::pair<const char*, std::function<void(FrameView&)>> changes[] = {
        {"a solid thing moved", [&](FrameView& f) { f.opaque[box][0].model[3].x += 1e-4f; }},
        {"its colour", [&](FrameView& f) { f.opaque[box][0].color.g = 0.5f; }},
        {"its surface", [&](FrameView& f) { f.opaque[box][0].shade.x = 2; }},
        {"a see-through thing moved", [&](FrameView& f) { f.translucent[sphere][0].model[3].y += 1; }},
        {"one more thing", [&](FrameView& f) { f.opaque[sphere].push_back(f.opaque[box][0]); }},
        {"the camera turned", [&](FrameView& f) { f.view.view[0][0] = 0.99f; }},
        {"the field of view", [&](FrameView& f) { f.view.projection[1][1] *= 1.01f; }},
        {"the eye", [&](FrameView& f) { f.view.eye.y += 1; }},
        {"the background", [&](FrameView& f) { f.view.background.b = 0.2f; }},
        {"the sun", [&](FrameView& f) { f.sun.direction.x += 0.01f; }},
        {"the ambient light", [&](FrameView& f) { f.sun.ambient = 0.5f; }},
        {"a panel's dimming", [&](FrameView& f) { f.tint = glm::vec4(0, 0, 0, 0.5f); }},
        {"a solid widget over it", [&](FrameView& f) { f.solidWidgets.push_back(railsite::Rect{{0.1f, 0.1f}, {0.2f, 0.2f}}); }},
    };
    for (const auto& [what, change] : changes) {
        // A fresh copy for each case, so that changes do not add up and a missed one cannot hide
        // behind an earlier one.
        FrameView changed = recorded;
        change(changed);
        EXPECT_FALSE(record.sameAs(changed, 1280, 720)) << what;
    }
    // One pixel less in height is enough, because the picture kept has the size it was drawn at.
    EXPECT_FALSE(record.sameAs(recorded, 1280, 719)) << "another size";
    record.clear();
    EXPECT_FALSE(record.sameAs(recorded, 1280, 720)) << "cleared";
}

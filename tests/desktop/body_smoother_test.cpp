// Moving bodies are drawn between their last two physics-tick poses, and their children with them.
#include "desktop/body_smoother.hpp"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "desktop/frame_view.hpp"
#include "engine/game_object.hpp"
#include "engine/physics.hpp"
#include "support/test_app.hpp"

using railsite::desktop::BodySmoother;

namespace {

glm::mat4 at(float x) { return glm::translate(glm::mat4(1), glm::vec3(x, 0, 0)); }

// Where the body is drawn when physics left it at `world`.
float drawnX(BodySmoother& s, const rs::GameObject& body, float x) { return (s.correction(body, at(x)) * at(x))[3].x; }

}  // namespace

TEST(BodySmoother, DrawsBetweenTheLastTwoTicks) {
    rstest::TestApp app({[](rs::Scene& s) { s.addRoot("Body"); }});
    const rs::GameObject& body = *app.load().findPath("Body");
    BodySmoother s;
    s.beginFrame(1, 0.0f);
    EXPECT_FLOAT_EQ(drawnX(s, body, 0), 0) << "first seen: drawn where it is";

    // A tick moved it from 0 to 1; a quarter of the way to the next tick it is drawn at 0.25.
    s.beginFrame(1, 0.25f);
    EXPECT_FLOAT_EQ(drawnX(s, body, 1), 0.25f);
    // No tick this frame: further along the same stretch.
    s.beginFrame(0, 0.75f);
    EXPECT_FLOAT_EQ(drawnX(s, body, 1), 0.75f);
    // Two ticks in one frame (1 to 3): the tick between them is taken as halfway.
    s.beginFrame(2, 0.5f);
    EXPECT_FLOAT_EQ(drawnX(s, body, 3), 2.5f);
}

TEST(BodySmoother, ABodyBackFromHidingStartsWhereItIs) {
    rstest::TestApp app({[](rs::Scene& s) { s.addRoot("Body"); }});
    const rs::GameObject& body = *app.load().findPath("Body");
    BodySmoother s;
    s.beginFrame(1, 0.5f);
    drawnX(s, body, 0);
    s.beginFrame(1, 0.5f);  // a frame in which the body was not drawn
    s.beginFrame(1, 0.5f);
    EXPECT_FLOAT_EQ(drawnX(s, body, 10), 10) << "no blending from where it was before it hid";
}

TEST(BodySmoother, FrameViewMovesABodysChildrenWithIt) {
    auto app = rstest::TestApp::fromContent({
        {"scenes.json", R"({ "scenes": [ { "name": "S", "file": "s.json" } ] })"},
        {"s.json", R"({ "objects": [
            { "name": "Car", "components": [ { "type": "RigidBody", "useGravity": false },
                                             { "type": "MeshRenderer" } ],
              "children": [ { "name": "Wheel", "position": [0, 0, 2], "components": [ { "type": "MeshRenderer" } ] } ] },
            { "name": "Crate", "components": [ { "type": "RigidBody", "isKinematic": true }, { "type": "MeshRenderer" } ] } ] })"},
    });
    app->load();
    rs::GameObject& car = *app->scene().findPath("Car");
    rs::GameObject& crate = *app->scene().findPath("Crate");
    BodySmoother s;
    railsite::desktop::FrameView v;
    s.beginFrame(1, 0.5f);
    v.gather(app->scene(), &s, 1);

    // Physics moved the car by 4 and scripts moved the kinematic crate by 4.
    car.setPosition({4, 0, 0});
    crate.setPosition({4, 0, 0});
    s.beginFrame(1, 0.5f);
    v.gather(app->scene(), &s, 1);
    const auto& boxes = v.opaque[static_cast<int>(railsite::desktop::MeshKind::Box)];
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_FLOAT_EQ(boxes[0].model[3].x, 2) << "the car halfway";
    EXPECT_FLOAT_EQ(boxes[1].model[3].x, 2) << "its wheel with it";
    EXPECT_FLOAT_EQ(boxes[1].model[3].z, 2);
    EXPECT_FLOAT_EQ(boxes[2].model[3].x, 4) << "a kinematic body is drawn where scripts put it";
}

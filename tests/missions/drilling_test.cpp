// The rock drill with groups 3 and 4: they break loose and count like groups 1 and 2 (and
// need no sound objects), while groups that hold no pieces are never counted.
#include <gtest/gtest.h>

#include "engine/physics.hpp"
#include "missions/Drilling.hpp"
#include "support/test_app.hpp"

namespace {

TEST(Drilling, GroupsThreeAndFourCountLikeTheOthers) {
    auto app = rstest::TestApp::fromContent({
        {"scenes.json", R"({ "scenes": [ { "name": "S", "file": "s.json" } ] })"},
        {"s.json", R"({ "objects": [
            { "name": "Ground", "position": [0, -0.5, 0], "scale": [40, 1, 40], "components": [ { "type": "BoxCollider" } ] },
            { "name": "Drill", "position": [0, 1, 0], "components": [
                { "type": "RigidBody", "isKinematic": true },
                { "type": "BoxCollider", "isTrigger": true, "size": [6, 1, 1] },
                { "type": "Drilling" } ] },
            { "name": "A1", "tag": "Stones3", "position": [-2, 2, 0], "components": [ { "type": "BoxCollider" } ] },
            { "name": "A2", "tag": "Stones3", "position": [-2, 3.2, 0], "components": [ { "type": "BoxCollider" } ] },
            { "name": "B1", "tag": "Stones4", "position": [2, 2, 0], "components": [ { "type": "BoxCollider" } ] } ] })"},
    });
    rs::Scene& scene = app->load();
    auto* drill = scene.findPath("Drill")->getComponent<railsite::Drilling>();
    ASSERT_NE(drill, nullptr);
    EXPECT_EQ(drill->Stones_Obj3.size(), 2u);
    EXPECT_EQ(drill->Stones_Obj4.size(), 1u);
    EXPECT_TRUE(drill->Stones_Obj1.empty());

    // One tick of contact with the lower pieces of both groups (the drill moves down into them
    // and back).
    scene.findPath("Drill")->setPosition({0, 1.5, 0});
    app->frames(1);
    scene.findPath("Drill")->setPosition({0, -5, 0});
    app->frames(1);
    app->run(1.9);
    EXPECT_EQ(drill->count, 0);
    EXPECT_EQ(scene.findPath("A2")->getComponent<rs::RigidBody>(), nullptr);
    app->run(0.1);
    EXPECT_EQ(drill->count, 2);
    EXPECT_TRUE(drill->S3);
    EXPECT_TRUE(drill->S4);
    EXPECT_FALSE(drill->S1);
    EXPECT_FALSE(drill->S2);
    // The whole group falls loose, the piece the drill never touched too.
    for (const char* piece : {"A1", "A2", "B1"}) EXPECT_NE(scene.findPath(piece)->getComponent<rs::RigidBody>(), nullptr);
    app->run(1);
    EXPECT_LT(scene.findPath("A2")->position().y, 2.5f);
}

}  // namespace

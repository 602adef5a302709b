// The scene graph as scripts see it: exact tags, find by name and by tag among shown objects,
// children by index, and "shown in the scene" through the parents.
#include <gtest/gtest.h>

#include "engine/script.hpp"
#include "support/test_app.hpp"

namespace {

// A site with tagged objects, some hidden directly and some through a hidden parent:
//   Site/Truck (Finish)   Site/Gate (finish)   Site/Stored (Finish, hidden)
//   Depot (hidden)/Spare (Finish)   Depot/Truck   Yard/Truck (Finish)
class SceneGraph : public ::testing::Test {
protected:
    SceneGraph()
        : app({[](rs::Scene& s) {
              auto& site = s.addRoot("Site");
              site.addChild("Truck").setTag("Finish");
              site.addChild("Gate").setTag("finish");
              auto& stored = site.addChild("Stored");
              stored.setTag("Finish");
              stored.setActive(false);
              auto& depot = s.addRoot("Depot");
              depot.setActive(false);
              depot.addChild("Spare").setTag("Finish");
              depot.addChild("Truck");
              s.addRoot("Yard").addChild("Truck").setTag("Finish");
          }}) {
        app.load();
    }
    rs::Scene& scene() { return app.scene(); }
    rstest::TestApp app;
};

TEST_F(SceneGraph, TagsCompareExactlyWithLetterCase) {
    rs::GameObject* gate = scene().findPath("Site/Gate");
    EXPECT_TRUE(gate->compareTag("finish"));
    EXPECT_FALSE(gate->compareTag("Finish"));
    EXPECT_FALSE(gate->compareTag("finish "));
    EXPECT_EQ(scene().findPath("Yard")->tag(), "Untagged");
}

TEST_F(SceneGraph, FindWithTagReturnsShownObjectsWithExactlyThatTagInTreeOrder) {
    const auto finish = scene().findWithTag("Finish");
    ASSERT_EQ(finish.size(), 2u);
    EXPECT_EQ(finish[0]->path(), "Site/Truck");
    EXPECT_EQ(finish[1]->path(), "Yard/Truck");
    EXPECT_EQ(scene().findWithTag("finish").size(), 1u);
    EXPECT_TRUE(scene().findWithTag("FINISH").empty());

    scene().findPath("Depot")->setActive(true);
    EXPECT_EQ(scene().findWithTag("Finish").size(), 3u);
}

TEST_F(SceneGraph, FindByNameReturnsTheFirstShownObjectDepthFirst) {
    EXPECT_EQ(scene().find("Truck"), scene().findPath("Site/Truck"));
    EXPECT_EQ(scene().find("Stored"), nullptr);  // hidden itself
    EXPECT_EQ(scene().find("Spare"), nullptr);   // hidden through its parent
    EXPECT_EQ(scene().find("Nothing"), nullptr);
    EXPECT_EQ(scene().find("truck"), nullptr);

    scene().findPath("Site/Truck")->setActive(false);
    EXPECT_EQ(scene().find("Truck"), scene().findPath("Yard/Truck"));
    // A path finds hidden objects too; scripts use it only through content references.
    EXPECT_NE(scene().findPath("Depot/Spare"), nullptr);
}

TEST_F(SceneGraph, ShownInTheSceneOnlyWhenItAndEveryParentAreShown) {
    rs::GameObject* spare = scene().findPath("Depot/Spare");
    EXPECT_TRUE(spare->activeSelf());
    EXPECT_FALSE(spare->activeInHierarchy());
    scene().findPath("Depot")->setActive(true);
    EXPECT_TRUE(spare->activeInHierarchy());
    scene().findPath("Depot")->setActive(false);
    EXPECT_FALSE(spare->activeInHierarchy());
}

TEST_F(SceneGraph, ChildrenByIndexAndNames) {
    rs::GameObject* site = scene().findPath("Site");
    EXPECT_EQ(site->childCount(), 3);
    EXPECT_EQ(site->child(1).name(), "Gate");
    EXPECT_THROW(site->child(3), rs::ContentFault);
    EXPECT_THROW(site->child(-1), rs::ContentFault);
    EXPECT_EQ(&site->child(0).root(), site);
    site->child(2).setName("Kept");
    EXPECT_EQ(scene().findPath("Site/Kept"), &site->child(2));
}

}  // namespace

// The concrete levels: the mixer truck's places and drum, and the spray boom over tiles.
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "level/GameManager.hpp"
#include "level/MyPathManager.hpp"
#include "machine_test_support.hpp"
#include "machines/Concret_spray.hpp"
#include "machines/Mixer_Scp.hpp"
#include "machines/Rotate.hpp"
#include "support/test_app.hpp"

using namespace railsite;

namespace {

// Text of the "event" trace entry that wins() counts. mtest::traced compares whole strings, so the
// spelling must match the traced event exactly or the count stays 0.
constexpr const char* kWinEvent = "LEVEL_COMPLETE_FUNCTION_CALLED";

// The level controller with its mixer button and icon, a two-marker route, the mixer truck,
// the spray boom, its tiles and the tagged places.
struct ConcreteSite {
    // The builder callback fills the raw pointers and containers below while it creates the scene.
    // It writes through the captured this, so the fixture has to stay at one address, which is why
    // each test declares it as a plain local.
    ConcreteSite() {
        app = std::make_unique<rstest::TestApp>(std::vector<rstest::TestApp::Build>{[this](rs::Scene& s) {
            auto ref = [](rs::GameObject& o) { return rs::Ref<rs::GameObject>(&o); };
            // Hides an object and hands it back, so a child can be created, hidden and wired to a
            // field in one expression. Starting hidden means a later shown() can only be true
            // because the tested code showed it.
            auto hidden = [](rs::GameObject& o) -> rs::GameObject& {
                o.setActive(false);
                return o;
            };
            auto& g = s.addRoot("GameManager");
            auto& gm = g.addComponent<GameManager>();
            gm.Mixer_Btn = ref(hidden(g.addChild("Mixer_Btn")));
            gm.Mixer_Btn_Icon = ref(hidden(g.addChild("Mixer_Btn_Icon")));
            gm.Win_Panel = ref(hidden(g.addChild("Win")));
            gm.charCanvas = ref(g.addChild("CharCanvas"));
            gm.controlsBtns = ref(g.addChild("Controls"));
            auto& route = s.addRoot("Route");
            auto& pm = s.addRoot("PathManager").addComponent<MyPathManager>();
            for (const char* m : {"M1", "M2", "M3"}) mtest::triggerBox(route.addChild(m), "Path");
            // All twelve slots refer to the same route, so the level number 12 stored below has a
            // group to guide along.
            for (int i = 0; i < 12; ++i) pm.CheckPointManage.push_back(ref(route));

            auto& truck = s.addRoot("Mixer");
            drum = &truck.addChild("Drum");
            // Rotate starts switched off; the zero angle checked before the button press depends
            // on it.
            drum->addComponent<Rotate>().setEnabled(false);
            mixer = &truck.addComponent<Mixer_Scp>();
            mixer->Mix_Back = ref(*drum);
            mixer->Mat = ref(hidden(truck.addChild("Mat")));
            spray = &s.addRoot("Boom").addComponent<Concret_spray>();
            // "Finish" and "finish" differ only in case, and each gets its own box, so a test can
            // touch the wrong spelling first.
            for (const char* tag : {"Mixer", "Path", "Finish", "finish"})
                places[tag] = &mtest::triggerBox(s.addRoot(std::string("Place_") + tag), tag);
            for (int i = 0; i < 3; ++i) {
                auto& tile = s.addRoot("Tile" + std::to_string(i));
                tile.setTag("Tile");
                // The assignment runs right to left: the sand material goes into the scene's
                // table, then the renderer takes it from there. All three tiles therefore start
                // from one named material.
                tile.addComponent<rs::MeshRenderer>().material = s.materials["sand"] =
                    rs::Material{"sand", rs::Color{0.8f, 0.7f, 0.4f, 1}};
                tiles.push_back(&tile.addComponent<rs::MeshCollider>());
            }
        }});
        // The level number has to be stored before load(), so that it is already there when the
        // level's components start.
        app->engine().store().setInt("Level_No", 12);
        app->load();
    }
    bool shown(const char* path) { return app->scene().findPath(path)->activeInHierarchy(); }
    rs::Color colour(int i) {
        return tiles[static_cast<std::size_t>(i)]->gameObject().getComponent<rs::MeshRenderer>()->color();
    }
    int wins() { return mtest::traced(app->engine(), "event", kWinEvent); }

    std::unique_ptr<rstest::TestApp> app;
    Mixer_Scp* mixer = nullptr;
    Concret_spray* spray = nullptr;
    rs::GameObject* drum = nullptr;
    std::map<std::string, rs::Collider*> places;
    std::vector<rs::MeshCollider*> tiles;
};

}  // namespace

TEST(Mixer_Scp, MixingPlaceOffersTheButtonAndHidesTheIconTwoSecondsLater) {
    ConcreteSite site;
    site.mixer->onTriggerEnter(*site.places["Mixer"]);
    EXPECT_TRUE(site.shown("GameManager/Mixer_Btn"));
    EXPECT_TRUE(site.shown("GameManager/Mixer_Btn_Icon"));
    // 1.98 s and then 0.04 s more bracket the two-second delay: the icon is still there just
    // before it and gone at 2.02 s.
    site.app->run(1.98);
    EXPECT_TRUE(site.shown("GameManager/Mixer_Btn_Icon"));
    site.app->run(0.04);
    EXPECT_FALSE(site.shown("GameManager/Mixer_Btn_Icon"));
    EXPECT_TRUE(site.shown("GameManager/Mixer_Btn")) << "the button stays";
}

TEST(Mixer_Scp, ButtonStartsTheDrumForGood) {
    ConcreteSite site;
    site.app->frames(3);
    EXPECT_NEAR(site.drum->localEulerAngles().z, 0, 1e-3) << "still until the button";
    mtest::call(*site.mixer, "Rotation");
    EXPECT_TRUE(site.shown("Mixer/Mat"));
    // Five frames turn the drum by 10 degrees, 2 per frame. After the second press five more must
    // give 20: a press that toggled would leave it at 10, and one that doubled the speed would
    // reach 30.
    site.app->frames(5);
    EXPECT_NEAR(site.drum->localEulerAngles().z, 10, 1e-3);
    mtest::call(*site.mixer, "Rotation");
    site.app->frames(5);
    EXPECT_NEAR(site.drum->localEulerAngles().z, 20, 1e-3) << "a second press changes nothing";
}

TEST(Mixer_Scp, PathMarkerAdvancesTheGuidanceAndIsLeftShown) {
    ConcreteSite site;
    // A marker that is not the current one: the guidance still advances by one.
    site.mixer->onTriggerEnter(*site.places["Path"]);
    // The touched box stays visible; what moves is the route, from M1 to M2.
    EXPECT_TRUE(site.shown("Place_Path"));
    EXPECT_FALSE(site.shown("Route/M1"));
    EXPECT_TRUE(site.shown("Route/M2"));
    // The current marker itself: the guidance hides it.
    site.mixer->onTriggerEnter(*site.app->scene().findPath("Route/M2")->getComponent<rs::Collider>());
    EXPECT_FALSE(site.shown("Route/M2"));
    EXPECT_TRUE(site.shown("Route/M3"));
}

TEST(Mixer_Scp, FinishWinsWithoutTheDrumAndIsHidden) {
    ConcreteSite site;
    // The wrong spelling goes first, while the win count is still 0, so a match that ignored case
    // would show at once.
    site.mixer->onTriggerEnter(*site.places["finish"]);
    EXPECT_EQ(site.wins(), 0) << "tags are compared exactly";
    site.mixer->onTriggerEnter(*site.places["Finish"]);
    EXPECT_EQ(site.wins(), 1);
    EXPECT_TRUE(site.shown("GameManager/Win"));
    EXPECT_FALSE(site.shown("Place_Finish"));
}

TEST(Concret_spray, SprayedTileTurnsGreyOnceAndAloneDespiteASharedMaterial) {
    ConcreteSite site;
    // Tile 1 is sprayed because it has a neighbour on both sides. Its colour is read beforehand
    // and serves as the reference for the two untouched tiles.
    const rs::Color sand = site.colour(1);
    site.spray->onTriggerEnter(*site.tiles[1]);
    EXPECT_EQ(site.colour(1), (rs::Color{0.5f, 0.5f, 0.5f, 1}));
    EXPECT_FALSE(site.tiles[1]->enabled()) << "reports no further contact";
    EXPECT_EQ(site.colour(0), sand);
    EXPECT_EQ(site.colour(2), sand);
    EXPECT_EQ(site.app->scene().materials["sand"].color, sand) << "the scene's material is untouched";
}

TEST(Concret_spray, FinishIsHiddenThenWins) {
    ConcreteSite site;
    site.spray->onTriggerEnter(*site.places["Finish"]);
    EXPECT_FALSE(site.shown("Place_Finish"));
    EXPECT_EQ(site.wins(), 1);
    // A time scale of 0 means the win has also stopped the game's clock.
    EXPECT_EQ(site.app->engine().timeScale(), 0);
}

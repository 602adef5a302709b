// The crane vehicle: sliders turn its joints only in the crane levels, the two mode buttons,
// and the tagged places of its route.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

#include "frontend/MainMenu.hpp"
#include "level/GameManager.hpp"
#include "level/MyPathManager.hpp"
#include "machine_test_support.hpp"
#include "machines/CraneSliders.hpp"
#include "support/test_app.hpp"

using namespace railsite;

namespace {

// Compares each axis with a small tolerance. Angles come back in the range from 0 to 360, so a
// joint set to -90 is expected as 270 and one set to -30 as 330. The text in what names the joint
// or case in a failure message.
void expectAngles(const rs::GameObject& o, rs::Vec3 want, const std::string& what) {
    const rs::Vec3 got = o.localEulerAngles();
    EXPECT_NEAR(got.x, want.x, 1e-3) << what;
    EXPECT_NEAR(got.y, want.y, 1e-3) << what;
    EXPECT_NEAR(got.z, want.z, 1e-3) << what;
}

// A level controller, the guidance over a route of three markers, a crane and its places.
struct CraneSite {
    // Without a level controller gm, drillBtn and drillIcon stay null, so a test that passes false
    // has to check gm before using it. beforeLoad runs after the app exists but before the scene
    // loads, which lets a test set static state that the crane's creation will then meet.
    explicit CraneSite(bool withLevelController = true, const std::function<void()>& beforeLoad = {}) {
        // The flag is copied into the builder, while the scene's objects are recorded through this
        // in the fixture's own fields.
        app = std::make_unique<rstest::TestApp>(std::vector<rstest::TestApp::Build>{[=, this](rs::Scene& s) {
            auto ref = [](rs::GameObject& o) { return rs::Ref<rs::GameObject>(&o); };
            if (withLevelController) {
                auto& g = s.addRoot("GameManager");
                drillBtn = &g.addChild("Drill_Controll");
                // Button and icon start hidden, so finding them shown later proves that a work
                // place revealed them.
                drillBtn->setActive(false);
                drillIcon = &g.addChild("Drill_Icon");
                drillIcon->setActive(false);
                gm = &g.addComponent<GameManager>();
                gm->Drill_Controll = ref(*drillBtn);
                gm->Drill_Controll_F_icon = ref(*drillIcon);
            }
            auto& route = s.addRoot("Route");
            // Kept in route order: markers[0] is the first to be guided to, and each advance hides
            // one and shows the next.
            for (const char* m : {"M1", "M2", "M3"}) markers.push_back(&route.addChild(m));
            auto& pm = s.addRoot("PathManager").addComponent<MyPathManager>();
            // Level number 12 opens no level of the controller; its group is the route.
            for (int i = 0; i < 12; ++i) pm.CheckPointManage.push_back(ref(route));

            crane = &s.addRoot("Crane");
            body = &crane->addComponent<rs::RigidBody>();
            mtest::triggerBox(*crane, "Player");
            // The four joints are nested, base, boom, elbow, hand. Tests compare local angles, so
            // turning the base does not alter what is expected of the boom.
            auto& base = crane->addChild("Base");
            auto& boom = base.addChild("Boom");
            auto& elbow = boom.addChild("Elbow");
            auto& hand = elbow.addChild("Hand");
            parts = {&base, &boom, &elbow, &hand};
            auto& cam = crane->addChild("CraneCam");
            auto& mainCam = s.addRoot("MainCam");
            auto& ui = s.addRoot("CraneUI");
            // This order fixes the index that slide() takes: 0 main body, 1 whole arm, 2 elbow, 3
            // hand. The parts list has the same order, so slider i belongs to part i.
            for (const char* n : {"MainSlider", "WholeArm", "Elbow", "Hand"}) {
                auto& o = ui.addChild(n);
                mtest::slider(o, -180, 180);
                sliders.push_back(&o);
            }
            auto& btn = ui.addChild("CraneMode");
            auto& btn2 = ui.addChild("DriveMode");
            // Driving is the starting mode: the button into crane mode is shown and the one back
            // is not.
            btn2.setActive(false);
            auto& colls = crane->addChild("Colls");

            cs = &crane->addComponent<CraneSliders>();
            cs->MainBody = ref(base);
            cs->WholeArmBody = ref(boom);
            cs->ElbowBody = ref(elbow);
            cs->handBody = ref(hand);
            cs->Cam = ref(cam);
            cs->MainCam = ref(mainCam);
            cs->MainSlider = ref(*sliders[0]);
            cs->WholeArm = ref(*sliders[1]);
            cs->Elbow = ref(*sliders[2]);
            cs->Hand = ref(*sliders[3]);
            cs->Btn = ref(btn);
            cs->btn2 = ref(btn2);
            cs->colls = ref(colls);

            // Two places for each tag, because a place can be hidden by its first contact and a
            // test may need a second one. "Stones" is there as a tag that the crane does not react
            // to.
            for (const char* tag : {"Crane_Drill", "Hang", "Path", "Stones"}) {
                for (int i = 1; i <= 2; ++i) {
                    auto& p = s.addRoot(std::string(tag) + std::to_string(i));
                    places[tag].push_back(&mtest::triggerBox(p, tag));
                }
            }
        }});
        // The order matters: level number first, then the test's own preparation, and loading
        // last, so that both are in place when the components start.
        app->engine().store().setInt("Level_No", 12);
        if (beforeLoad) beforeLoad();
        app->load();
    }
    rs::GameObject& find(const char* path) { return *app->scene().findPath(path); }
    // Sets the value field directly and does not turn the joint itself, so the tests run a frame
    // before they look at the angles.
    void slide(int i, float v) { sliders[static_cast<std::size_t>(i)]->getComponent<rs::Slider>()->value = v; }

    std::unique_ptr<rstest::TestApp> app;
    GameManager* gm = nullptr;
    CraneSliders* cs = nullptr;
    rs::RigidBody* body = nullptr;
    rs::GameObject *crane = nullptr, *drillBtn = nullptr, *drillIcon = nullptr;
    std::vector<rs::GameObject*> markers, parts, sliders;
    std::map<std::string, std::vector<rs::Collider*>> places;
};

}  // namespace

// --- which levels turn the crane -------------------------------------------------------

struct LevelCase {
    // Also used as the suffix of the generated test name, so it must be unique and made of letters
    // and digits.
    const char* name;
    int levelNo;     // MainMenu.levelNo, the panel flow's level number
    int levelIndex;  // GameManager.levelnum, or -1 for no level controller
    bool turns;
};

class CraneLevels : public ::testing::TestWithParam<LevelCase> {};

TEST_P(CraneLevels, SlidersTurnTheCraneOnlyInItsLevels) {
    const LevelCase& c = GetParam();
    // A negative index stands for a scene without a level controller; gm is then null and the
    // assignment below is skipped.
    CraneSite site(c.levelIndex >= 0);
    // Both numbers are set after loading, so they replace whatever loading left in them.
    MainMenu::levelNo = c.levelNo;
    if (site.gm) site.gm->levelnum = c.levelIndex;
    site.slide(0, 30);
    site.app->frames(1);
    // In the other levels the part keeps the (0, 0, 0) it was built with. It does not even take
    // the base turn of -90 about x that reads 270, so the script leaves the joint alone instead of
    // setting it to a neutral pose.
    expectAngles(*site.parts[0], c.turns ? rs::Vec3{270, 30, 0} : rs::Vec3{0, 0, 0}, c.name);
    EXPECT_FLOAT_EQ(site.cs->temp_MainSlider, c.turns ? 30 : 0);
    // Matters most for the rows without a controller: its absence must not be written to the trace
    // as a fault.
    EXPECT_EQ(mtest::faults(site.app->engine()), 0);
}

// Panel level 2 or 3 is enough to turn the crane, with or without a controller. With panel level
// 0, indices 1, 2 and 7 turn it, while 0, 3 and 8 check their neighbours. Panel levels 1 and 4 do
// not turn it at the indices tried here.
INSTANTIATE_TEST_SUITE_P(Cases, CraneLevels,
                         ::testing::Values(LevelCase{"PanelLevel2", 2, 11, true}, LevelCase{"PanelLevel3", 3, 11, true},
                                           LevelCase{"PanelLevel2WithoutController", 2, -1, true},
                                           LevelCase{"LevelIndex1", 0, 1, true}, LevelCase{"LevelIndex2", 0, 2, true},
                                           LevelCase{"LevelIndex7", 0, 7, true}, LevelCase{"LevelIndex0", 0, 0, false},
                                           LevelCase{"LevelIndex3", 0, 3, false}, LevelCase{"LevelIndex8", 0, 8, false},
                                           LevelCase{"PanelLevel4AtIndex6", 4, 6, false},
                                           LevelCase{"PanelLevel1", 1, 11, false},
                                           LevelCase{"NoControllerNoPanelLevel", 0, -1, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CraneSliders, HiddenSlidersStillSetEveryJointAbsolutely) {
    CraneSite site;
    MainMenu::levelNo = 3;
    // Hiding a slider's object does not stop the crane from reading its value, as the angles below
    // show.
    for (auto* s : site.sliders) EXPECT_FALSE(s->activeInHierarchy()) << "hidden at creation";
    // Each slider gets a different value, so two joints wired to each other's sliders would be
    // noticed.
    site.slide(0, -30);
    site.slide(1, 20);
    site.slide(2, 45);
    site.slide(3, 10);
    site.app->frames(1);
    expectAngles(*site.parts[0], {270, 330, 0}, "MainBody (-90, value, 0)");
    expectAngles(*site.parts[1], {20, 0, 0}, "WholeArmBody (value, 0, 0)");
    expectAngles(*site.parts[2], {0, 90, 45}, "ElbowBody (0, 90, value)");
    expectAngles(*site.parts[3], {0, 0, 10}, "handBody (0, 0, value)");
    EXPECT_FLOAT_EQ(site.cs->tempElbow, 45);
    // No smoothing: a big step is taken in one frame, and anything else that turned a part
    // is overwritten.
    site.parts[1]->setLocalEulerAngles({5, 5, 5});
    // From 20 to 80 in one frame; a smoothed turn would stop somewhere between. The 5 degrees
    // forced onto y and z must be gone as well.
    site.slide(1, 80);
    site.app->frames(1);
    expectAngles(*site.parts[1], {80, 0, 0}, "jumped");
}

TEST(CraneSliders, ModeButtonsSwitchBetweenDrivingAndCraneMode) {
    // The flag is raised before loading. Otherwise finding it false could merely mean that nothing
    // had ever set it.
    CraneSite site(true, [] { CraneSliders::isLoad = true; });
    EXPECT_FALSE(CraneSliders::isLoad.get()) << "cleared at creation";
    EXPECT_FALSE(site.find("Crane/CraneCam").activeInHierarchy());

    // Whatever its name suggests, this call enters crane mode: sliders and crane camera on, main
    // camera off, body kinematic so that it stays put, and the two mode buttons swapped.
    mtest::call(*site.cs, "ShowDumperButton");
    EXPECT_FALSE(site.find("Crane/Colls").activeInHierarchy());
    for (auto* s : site.sliders) EXPECT_TRUE(s->activeInHierarchy());
    EXPECT_FALSE(site.find("MainCam").activeInHierarchy());
    EXPECT_TRUE(site.find("Crane/CraneCam").activeInHierarchy());
    EXPECT_TRUE(site.body->isKinematic);
    EXPECT_TRUE(site.find("CraneUI/DriveMode").activeInHierarchy());
    EXPECT_FALSE(site.find("CraneUI/CraneMode").activeInHierarchy());
    EXPECT_TRUE(CraneSliders::isLoad.get());

    // The way back to driving. It undoes each of those switches except two: the flag stays raised
    // and the Colls object stays hidden.
    mtest::call(*site.cs, "StartCrane");
    for (auto* s : site.sliders) EXPECT_FALSE(s->activeInHierarchy());
    EXPECT_TRUE(site.find("MainCam").activeInHierarchy());
    EXPECT_FALSE(site.find("Crane/CraneCam").activeInHierarchy());
    EXPECT_FALSE(site.body->isKinematic);
    EXPECT_FALSE(site.find("CraneUI/DriveMode").activeInHierarchy());
    EXPECT_TRUE(site.find("CraneUI/CraneMode").activeInHierarchy());
    EXPECT_TRUE(CraneSliders::isLoad.get()) << "stays raised for the level";
    EXPECT_FALSE(site.find("Crane/Colls").activeInHierarchy()) << "never shown again";
}

// --- places on the route ---------------------------------------------------------------

class CraneWorkPlace : public ::testing::TestWithParam<const char*> {};

TEST_P(CraneWorkPlace, StopsTheCraneAdvancesTheGuidanceAndFlashesTheIcon) {
    CraneSite site;
    auto& first = *site.places[GetParam()][0];
    auto& second = *site.places[GetParam()][1];
    site.cs->onTriggerEnter(first);
    EXPECT_TRUE(site.drillBtn->activeInHierarchy());
    EXPECT_TRUE(site.body->isKinematic);
    EXPECT_FALSE(first.gameObject().activeInHierarchy()) << "each place works once";
    EXPECT_FALSE(site.markers[0]->activeInHierarchy());
    EXPECT_TRUE(site.markers[1]->activeInHierarchy());
    EXPECT_TRUE(site.drillIcon->activeInHierarchy());

    site.app->run(1.0);
    // The second place is touched one second into the icon's two. The guidance still moves on to
    // the third marker, although the crane is already stopped.
    site.cs->onTriggerEnter(second);
    EXPECT_TRUE(site.markers[2]->activeInHierarchy());
    // 1.0 + 0.96 = 1.96 s after the first contact, so the icon is still due to be shown. The next
    // 0.06 s reach 2.02 s and it goes; had the second contact restarted the delay, it would have
    // lasted until 3.0 s.
    site.app->run(0.96);
    EXPECT_TRUE(site.drillIcon->activeInHierarchy());
    site.app->run(0.06);
    EXPECT_FALSE(site.drillIcon->activeInHierarchy()) << "the first delayed call is not postponed";
    EXPECT_TRUE(site.drillBtn->activeInHierarchy()) << "the drill button stays";

    // A work place leaves the body kinematic, and this call is what releases it.
    mtest::call(*site.cs, "StartCrane");
    EXPECT_FALSE(site.body->isKinematic) << "drivable again";
}

INSTANTIATE_TEST_SUITE_P(Tags, CraneWorkPlace, ::testing::Values("Crane_Drill", "Hang"));

TEST(CraneSliders, PathPlaceIsHiddenAndAdvancesTheGuidanceOnly) {
    CraneSite site;
    auto& path = *site.places["Path"][0];
    // This place is not one of the route's markers, yet touching it moves the guidance from the
    // first marker to the second. The crane itself is not stopped.
    site.cs->onTriggerEnter(path);
    EXPECT_FALSE(path.gameObject().activeInHierarchy());
    EXPECT_TRUE(site.markers[1]->activeInHierarchy());
    EXPECT_FALSE(site.drillBtn->activeInHierarchy());
    EXPECT_FALSE(site.body->isKinematic);

    auto& other = *site.places["Stones"][0];
    // If this contact counted as progress, the second marker would be hidden and the third shown.
    site.cs->onTriggerEnter(other);
    EXPECT_TRUE(other.gameObject().activeInHierarchy()) << "other tags are ignored";
    EXPECT_TRUE(site.markers[1]->activeInHierarchy());
}

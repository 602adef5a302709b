// The dump trucks: tipping by slider, dumping on spots, the finish, the nine-dump win and
// the win-panel truck.
#include <gtest/gtest.h>

#include <memory>

#include "level/GameManager.hpp"
#include "level/GamePlay.hpp"
#include "level/MyPathManager.hpp"
#include "machine_test_support.hpp"
#include "machines/DumperSlider.hpp"
#include "machines/DumperSlider_level3.hpp"
#include "machines/Dumper_Slider.hpp"
#include "support/test_app.hpp"

using namespace railsite;

namespace {

// Traced when a level is won through GameManager. The level 3 truck is expected to cause it and
// the win-panel truck is expected not to, so the same text serves for a count and for a zero.
constexpr const char* kWinEvent = "LEVEL_COMPLETE_FUNCTION_CALLED";

// Both level controllers, a truck carrying D, and `spots` dump spots with a finish place.
template <class D>
struct DumpSite {
    // Works for any truck script that has these slider, body, button, dust and stone fields and an
    // onTriggerStay hook; DumperSlider and DumperSlider_level3 both do. The fields further down
    // are filled by the builder.
    explicit DumpSite(int spots = 3) {
        app = std::make_unique<rstest::TestApp>(std::vector<rstest::TestApp::Build>{[=, this](rs::Scene& s) {
            auto ref = [](rs::GameObject& o) { return rs::Ref<rs::GameObject>(&o); };
            auto hidden = [](rs::GameObject& o) -> rs::GameObject& {
                o.setActive(false);
                return o;
            };
            auto& panels = s.addRoot("GamePlayController");
            auto& gp = panels.addComponent<GamePlay>();
            gp.pausePanel = ref(hidden(panels.addChild("Pause")));
            gp.levelFailPanel = ref(hidden(panels.addChild("Fail")));
            gp.levelCompletePanel = ref(hidden(panels.addChild("Complete")));
            // Having both controllers in one scene lets a test tell which of them ended the level:
            // GamePlay shows its Complete or Fail panel, GameManager shows Win.
            auto& g = s.addRoot("GameManager");
            gm = &g.addComponent<GameManager>();
            gm->Win_Panel = ref(hidden(g.addChild("Win")));
            gm->charCanvas = ref(g.addChild("CharCanvas"));
            gm->controlsBtns = ref(g.addChild("Controls"));

            truck = &s.addRoot("Truck");
            truck->addComponent<rs::RigidBody>();
            mtest::triggerBox(*truck, "Player");
            body = &truck->addChild("Body");
            auto& holder = hidden(s.addRoot("TipSlider"));
            // The range goes past every angle at which the tests dump, and the slider starts at 0
            // with the body level.
            tip = &mtest::slider(holder, -130, 0);
            script = &truck->addComponent<D>();
            script->mySlider = rs::Ref<rs::Slider>(tip);
            script->dumper = ref(*body);
            script->slider = ref(holder);
            script->Btn = ref(hidden(s.addRoot("DumpBtn")));
            script->parti = ref(hidden(truck->addChild("Dust")));
            for (int i = 0; i < spots; ++i) {
                auto& spot = s.addRoot("Spot" + std::to_string(i));
                spot.addComponent<rs::MeshRenderer>();
                // The box is also the record of a dump: the script switches the collider off, and
                // dumped() reads that.
                spotColliders.push_back(&mtest::triggerBox(spot, "stonefall"));
                hidden(spot.addChild("Heap"));
                script->arr_of_stones.push_back(ref(spot));
                // Stones on the ground and on the truck are paired by index: a dump on Spot0 has
                // to take Load0 off the body and leave Load1.
                script->arr_of_stones_Temp.push_back(ref(body->addChild("Load" + std::to_string(i))));
            }
            finish = &mtest::triggerBox(s.addRoot("End"), "finish");
        }});
        app->load();
    }
    rs::GameObject& find(const std::string& path) { return *app->scene().findPath(path); }
    bool shown(const std::string& path) { return find(path).activeInHierarchy(); }
    /// Tips the body and lets a frame pass so the truck has read the slider.
    void tipTo(float angle) {
        tip->setValue(angle);
        app->frames(1);
    }
    /// One physics tick of the truck standing on a place.
    void stayOn(rs::Collider& place) { script->onTriggerStay(place); }
    bool dumped(int i) { return !spotColliders[static_cast<std::size_t>(i)]->enabled(); }

    std::unique_ptr<rstest::TestApp> app;
    GameManager* gm = nullptr;
    D* script = nullptr;
    rs::Slider* tip = nullptr;
    rs::GameObject *truck = nullptr, *body = nullptr;
    std::vector<rs::Collider*> spotColliders;
    rs::Collider* finish = nullptr;
};

}  // namespace

// --- DumperSlider ----------------------------------------------------------------------

TEST(DumperSlider, BodyFollowsTheSliderAndTheButtonShowsTheSlider) {
    DumpSite<DumperSlider> site;
    EXPECT_FALSE(site.shown("TipSlider"));
    EXPECT_FALSE(site.shown("DumpBtn")) << "only a spot shows the button";
    mtest::call(*site.script, "ShowDumperButton");
    EXPECT_TRUE(site.shown("TipSlider"));
    site.tipTo(-45);
    // A slider value of -45 reads back as 360 - 45 = 315.
    EXPECT_NEAR(site.body->localEulerAngles().x, 315, 1e-3);
    EXPECT_FLOAT_EQ(site.script->temp, -45);
}

TEST(DumperSlider, SpotDumpsOnlyOnceTheBodyIsTippedFarEnough) {
    DumpSite<DumperSlider> site;
    auto& spot = site.find("Spot0");
    // Just short of the limit: -99.5 does not dump and -100 does, so the limit itself counts as
    // tipped far enough. The button appears in either case, because it depends only on standing on
    // the spot.
    site.tipTo(-99.5f);
    site.stayOn(*site.spotColliders[0]);
    EXPECT_TRUE(site.shown("DumpBtn"));
    EXPECT_FALSE(site.dumped(0)) << "not tipped far enough";

    site.tipTo(-100);
    // The same spot is tried again; the earlier tick that failed did not use it up.
    site.stayOn(*site.spotColliders[0]);
    EXPECT_TRUE(site.dumped(0));
    EXPECT_FALSE(spot.getComponent<rs::MeshRenderer>()->enabled());
    EXPECT_TRUE(site.shown("Spot0/Heap"));
    EXPECT_FALSE(site.shown("Truck/Body/Load0"));
    EXPECT_TRUE(site.shown("Truck/Body/Load1"));
    EXPECT_TRUE(site.shown("Truck/Dust"));
    // The dust is checked at 1.98 s and at 2.02 s, just either side of its two seconds.
    site.app->run(1.98);
    EXPECT_TRUE(site.shown("Truck/Dust"));
    site.app->run(0.04);
    EXPECT_FALSE(site.shown("Truck/Dust")) << "the effect lasts 2 s";
}

TEST(DumperSlider, TwoDumpsWithinTwoSecondsShareTheEffect) {
    DumpSite<DumperSlider> site;
    site.tipTo(-110);
    site.stayOn(*site.spotColliders[0]);
    site.app->run(1.0);
    site.stayOn(*site.spotColliders[1]);
    // 1.0 + 1.02 = 2.02 s after the first dump but only 1.02 s after the second, whose own two
    // seconds would run to 3.0 s. The dust is gone already, so the second dump did not extend the
    // first one's timer.
    site.app->run(1.02);
    EXPECT_FALSE(site.shown("Truck/Dust")) << "the first dump hid it during the second's effect";
    EXPECT_FALSE(site.shown("Truck/Body/Load1"));
    // The counter is looked up by its registered name and compared as text.
    EXPECT_EQ(site.script->type().field("Counter")->text(*site.script), "2");
}

struct FinishCase {
    const char* name;
    int spotsDumped;  // of three
    // Name of the panel object under GamePlayController that has to be shown.
    const char* panel;
};

class DumperFinish : public ::testing::TestWithParam<FinishCase> {};

TEST_P(DumperFinish, DecidesOneSecondAfterTheContact) {
    const FinishCase& c = GetParam();
    DumpSite<DumperSlider> site;
    site.tipTo(-120);
    // No time passes between these dumps, so they all happen at the same moment with the body at
    // -120.
    for (int i = 0; i < c.spotsDumped; ++i) site.stayOn(*site.spotColliders[static_cast<std::size_t>(i)]);
    // The body is lowered again before the finish, so the result rests on the spots alone and not
    // on the tilt.
    site.tipTo(0);
    // Longer than the two seconds of the dust, so nothing started by the dumps is still pending
    // when the finish is touched.
    site.app->run(2.5);
    site.stayOn(*site.finish);  // one tick, then the truck drives on
    // 0.96 s is just before the decision and 1.02 s just after it. One tick on the finish is
    // enough: the truck need not stay there for the whole second.
    site.app->run(0.96);
    EXPECT_FALSE(site.shown("GamePlayController/Fail"));
    EXPECT_FALSE(site.shown("GamePlayController/Complete"));
    site.app->run(0.06);
    EXPECT_TRUE(site.shown(std::string("GamePlayController/") + c.panel)) << c.name;
    EXPECT_EQ(site.app->engine().timeScale(), 0);
}

// Completing needs every spot: three of three pass, while two of three fail just as none does.
INSTANTIATE_TEST_SUITE_P(Cases, DumperFinish,
                         ::testing::Values(FinishCase{"EverySpotDumped", 3, "Complete"},
                                           FinishCase{"OneSpotLeft", 2, "Fail"}, FinishCase{"NoneDumped", 0, "Fail"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DumperSlider, OneFinishVisitWithASpotLeftDecidesAFailForGood) {
    DumpSite<DumperSlider> site(1);
    // The visits are a frame apart with the dump between them: the first finds a spot left, the
    // second finds none. The first visit's fail has to stand.
    site.stayOn(*site.finish);  // spot still there
    site.tipTo(-120);
    site.stayOn(*site.spotColliders[0]);
    site.stayOn(*site.finish);  // every spot dumped now
    site.app->run(1.1);
    EXPECT_TRUE(site.shown("GamePlayController/Fail"));
    EXPECT_FALSE(site.shown("GamePlayController/Complete")) << "isFail is never cleared";
}

// --- DumperSlider_level3 ---------------------------------------------------------------

struct WindowCase {
    float angle;
    bool dumps;
};

class DumpWindow : public ::testing::TestWithParam<WindowCase> {};

// Both ends are excluded: -90 and -121 do not dump, while -90.5 and -120.5 do. Unlike
// DumperSlider, this truck also has a limit to how far it may be tipped, and -130, the slider's
// far end, lies beyond it.
TEST_P(DumpWindow, DumpsOnlyBetweenMinus90AndMinus121) {
    DumpSite<DumperSlider_level3> site;
    site.tipTo(GetParam().angle);
    // In this level the button is already shown after loading, so it is hidden by hand. If it came
    // back, the spot would have shown it.
    site.find("DumpBtn").setActive(false);
    site.stayOn(*site.spotColliders[0]);
    EXPECT_EQ(site.dumped(0), GetParam().dumps) << GetParam().angle;
    // The console line appears once for a dump and not at all when the angle is wrong.
    EXPECT_EQ(mtest::traced(site.app->engine(), "console", "Dump"), GetParam().dumps ? 1 : 0);
    EXPECT_FALSE(site.shown("DumpBtn")) << "a spot does not show the button in this level";
}

INSTANTIATE_TEST_SUITE_P(Angles, DumpWindow,
                         ::testing::Values(WindowCase{-50, false}, WindowCase{-90, false}, WindowCase{-90.5f, true},
                                           WindowCase{-100, true}, WindowCase{-120.5f, true}, WindowCase{-121, false},
                                           WindowCase{-130, false}));

TEST(DumperSlider_level3, ButtonShownFromTheStart) {
    DumpSite<DumperSlider_level3> site;
    EXPECT_TRUE(site.shown("DumpBtn"));
    EXPECT_FALSE(site.shown("TipSlider"));
}

TEST(DumperSlider_level3, NinthFinishedDumpWinsThroughTheLevelControllerOnEveryFrame) {
    DumpSite<DumperSlider_level3> site(9);
    site.tipTo(-100);
    for (int i = 0; i < 9; ++i) {
        site.stayOn(*site.spotColliders[static_cast<std::size_t>(i)]);
        // Spots are dumped 0.1 s apart, at about 0.0, 0.1 and so on up to 0.8 s, and the loop ends
        // at 0.9 s. No two-second effect has ended by then, so count is still 0: it rises when an
        // effect ends, not when the stones fall.
        site.app->run(0.1);
    }
    EXPECT_EQ(site.script->count, 0);
    // The clock reaches 0.9 + 1.84 = 2.74 s. The eighth effect ended at 2.7 s and the ninth ends
    // at 2.8 s, which leaves the count at 8; the next 0.1 s passes that point.
    site.app->run(1.84);
    EXPECT_EQ(site.script->count, 8) << "the ninth effect is still running";
    EXPECT_EQ(mtest::traced(site.app->engine(), "event", kWinEvent), 0);
    site.app->run(0.1);
    EXPECT_EQ(site.script->count, 9);
    EXPECT_TRUE(site.shown("GameManager/Win")) << "won without reaching the finish";
    EXPECT_EQ(site.app->engine().timeScale(), 0);
    // Taken as a baseline because the win may already have been traced on more than one frame by
    // now. The five frames after it add one entry each, even with the time scale at 0.
    const int wins = mtest::traced(site.app->engine(), "event", kWinEvent);
    site.app->frames(5);
    EXPECT_EQ(mtest::traced(site.app->engine(), "event", kWinEvent), wins + 5) << "asked again on every frame";
}

TEST(DumperSlider_level3, FinishDecidesAsInThePanelLevels) {
    DumpSite<DumperSlider_level3> site(2);
    site.tipTo(-100);
    site.stayOn(*site.spotColliders[0]);
    // One of two spots is still left at this contact, so a fail is due one second later.
    site.stayOn(*site.finish);
    site.app->run(1.02);
    EXPECT_TRUE(site.shown("GamePlayController/Fail"));
}

// --- Dumper_Slider ---------------------------------------------------------------------

TEST(Dumper_Slider, FollowsMarkersAndCompletesTheLevelThroughThePanelController) {
    // This script needs just a body and a slider, so the scene is built here and not with
    // DumpSite. The builder captures these locals by reference and fills them in.
    Dumper_Slider* ds = nullptr;
    rs::Slider* tip = nullptr;
    rs::GameObject *body = nullptr, *win = nullptr, *complete = nullptr;
    std::vector<rs::GameObject*> markers;
    std::vector<rs::Collider*> places;
    rstest::TestApp app({[&](rs::Scene& s) {
        auto& panels = s.addRoot("GamePlayController");
        auto& gp = panels.addComponent<GamePlay>();
        complete = &panels.addChild("Complete");
        complete->setActive(false);
        gp.levelCompletePanel = rs::Ref<rs::GameObject>(complete);
        auto& g = s.addRoot("GameManager");
        auto& gm = g.addComponent<GameManager>();
        win = &g.addChild("Win");
        win->setActive(false);
        gm.Win_Panel = rs::Ref<rs::GameObject>(win);
        auto& route = s.addRoot("Route");
        auto& pm = s.addRoot("PathManager").addComponent<MyPathManager>();
        for (const char* m : {"M1", "M2"}) {
            auto& marker = route.addChild(m);
            // The boxes are numbered in the order they are added: 0 and 1 are the route's markers,
            // 2 is tagged "Finish" and 3 is tagged "finish".
            places.push_back(&mtest::triggerBox(marker, "Path"));
            markers.push_back(&marker);
        }
        // Repeating the one route twelve times gives level number 12, stored below, a group of its
        // own.
        for (int i = 0; i < 12; ++i) pm.CheckPointManage.push_back(rs::Ref<rs::GameObject>(&route));
        places.push_back(&mtest::triggerBox(s.addRoot("End"), "Finish"));
        places.push_back(&mtest::triggerBox(s.addRoot("Other"), "finish"));
        auto& truck = s.addRoot("Truck");
        body = &truck.addChild("Body");
        auto& holder = s.addRoot("TipSlider");
        tip = &mtest::slider(holder, -130, 0);
        ds = &truck.addComponent<Dumper_Slider>();
        ds->MainBody = rs::Ref<rs::GameObject>(body);
        ds->MainSlider = rs::Ref<rs::GameObject>(&holder);
    }});
    app.engine().store().setInt("Level_No", 12);
    app.load();

    tip->setValue(-60);
    app.frames(1);
    // A slider value of -60 reads back as 360 - 60 = 300.
    EXPECT_NEAR(body->localEulerAngles().x, 300, 1e-3);
    EXPECT_FLOAT_EQ(ds->temp_MainSlider, -60);

    // The truck touches the current marker itself, which is hidden as the second one appears.
    ds->onTriggerEnter(*places[0]);
    EXPECT_FALSE(markers[0]->activeInHierarchy());
    EXPECT_TRUE(markers[1]->activeInHierarchy());

    // The lower-case tag is tried while nothing has ended yet; after the real finish the panel
    // would be open already and the check would prove nothing.
    ds->onTriggerEnter(*places[3]);
    EXPECT_FALSE(complete->activeInHierarchy()) << "\"finish\" is not \"Finish\"";
    EXPECT_EQ(app.engine().timeScale(), 1);
    ds->onTriggerEnter(*places[2]);
    EXPECT_TRUE(complete->activeInHierarchy());
    EXPECT_EQ(app.engine().timeScale(), 0) << "the level has ended: its countdown stops";
    EXPECT_FALSE(win->activeInHierarchy()) << "the other flow's win panel stays hidden";
    // The win event belongs to GameManager, so a count of 0 confirms that the level was completed
    // through the panel controller alone.
    EXPECT_EQ(mtest::traced(app.engine(), "event", kWinEvent), 0);
    EXPECT_TRUE(app.engine().store().all().size() == 1) << "nothing stored beyond the level number";
}

// The sleeper shower run: the self-driving car, the shower's swivel, treating sleepers, and the
// decision 1 s after the finish contact; and the checkpoint run's obstacle without a collider.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/rendering.hpp"
#include "level/GamePlay.hpp"
#include "machines/machine_test_support.hpp"
#include "support/test_app.hpp"
#include "vehicles/Level2.hpp"
#include "vehicles/Level2_Player.hpp"
#include "vehicles/PlayerScript_2.hpp"

using namespace railsite;

namespace {

// Differs from kTimber in red, green and blue by at least 0.1, far above the tolerance in
// expectColor, so a treated sleeper cannot pass for an untreated one.
const rs::Color kTreated{0.5f, 0.5f, 0.5f, 1};
const rs::Color kTimber{0.4f, 0.3f, 0.2f, 1};

// The panel controller, a car heading +X carrying the shower and Level2, `listed` sleepers on
// the list and one more that is not, and the finish. Contacts are made by calling the hook.
struct Yard {
    // The builder keeps `this` and fills the pointers below when the scene is built, so a Yard
    // must stay where it was constructed. `listed` is captured by value.
    explicit Yard(int listed = 3) {
        app = std::make_unique<rstest::TestApp>(std::vector<rstest::TestApp::Build>{[=, this](rs::Scene& s) {
            auto ref = [](rs::GameObject& o) { return rs::Ref<rs::GameObject>(&o); };
            auto& panels = s.addRoot("GamePlayController");
            auto& gp = panels.addComponent<GamePlay>();
            gp.pausePanel = ref(panels.addChild("Pause"));
            gp.levelFailPanel = ref(panels.addChild("Fail"));
            gp.levelCompletePanel = ref(panels.addChild("Complete"));
            // outcome() reads which panel is active, so a panel left showing here would count as a
            // decision before the finish is reached.
            for (auto* p : {"Pause", "Fail", "Complete"}) panels.findChild(p)->setActive(false);

            car = &s.addRoot("Car");
            car->setLocalEulerAngles({0, 90, 0});
            shower = &car->addChild("Shower");
            auto& holder = s.addRoot("SliderHolder");
            swing = &mtest::slider(holder, -50, 50);
            script = &car->addComponent<Level2>();
            script->mySlider = rs::Ref<rs::Slider>(swing);
            script->shower = ref(*shower);
            // Runs one past `listed` on purpose: with 3, indices 0 to 2 go on the script's list
            // and index 3 becomes the spare. With 0 the list stays empty and only the spare
            // exists.
            for (int i = 0; i <= listed; ++i) {
                auto& sleeper = s.addRoot(i < listed ? "Sleeper" + std::to_string(i) : "Spare");
                sleeper.addComponent<rs::MeshRenderer>().setColor(kTimber);
                sleepers.push_back(&mtest::triggerBox(sleeper, "wood"));
                if (i < listed) script->arr_of_Wood.push_back(ref(sleeper));
            }
            finish = &mtest::triggerBox(s.addRoot("Finish"), "finish");
        }});
        app->load();
    }
    // Calls the handler directly, so its immediate effects can be checked without playing a frame
    // or moving the car.
    void reach(rs::Collider& c) { script->onTriggerEnter(c); }
    // Takes 0 to `listed` inclusive; the last index is the spare.
    void treat(int i) { reach(*sleepers[static_cast<std::size_t>(i)]); }
    // The path must exist in the scene, as the result of the lookup is used unchecked.
    bool shown(const std::string& path) { return app->scene().findPath(path)->activeInHierarchy(); }
    /// "complete", "fail" or "" for no panel yet.
    std::string outcome() {
        if (shown("GamePlayController/Complete")) return "complete";
        if (shown("GamePlayController/Fail")) return "fail";
        return "";
    }

    // Owns the engine and its scene; the raw pointers below point into that scene and last no
    // longer than it does.
    std::unique_ptr<rstest::TestApp> app;
    Level2* script = nullptr;
    rs::Slider* swing = nullptr;
    rs::GameObject *car = nullptr, *shower = nullptr;
    std::vector<rs::Collider*> sleepers;  // the listed ones, then the spare
    rs::Collider* finish = nullptr;
};

void expectColor(const rs::Color& seen, const rs::Color& want) {
    EXPECT_NEAR(seen.r, want.r, 1e-5);
    EXPECT_NEAR(seen.g, want.g, 1e-5);
    EXPECT_NEAR(seen.b, want.b, 1e-5);
    EXPECT_NEAR(seen.a, want.a, 1e-5);
}

}  // namespace

TEST(Level2, ShowerStaysPitchedAndRollsAgainstTheSliderKeepingItsHeading) {
    struct Case {
        float slider;
        float roll;  // as read back, in [0, 360)
    };
    // The roll is the negated slider value wrapped into a full turn: 30 gives -30, which reads as
    // 330, and -45 gives 45.
    for (const Case& c : std::vector<Case>{{0, 0}, {30, 330}, {-45, 45}, {50, 310}}) {
        SCOPED_TRACE(c.slider);
        Yard y;
        y.swing->setValue(c.slider);
        y.app->run(0.04);  // a physics tick reads the slider
        const rs::Vec3 e = y.shower->eulerAngles();
        EXPECT_NEAR(e.x, 70, 1e-3);
        EXPECT_NEAR(e.y, 90, 1e-3) << "the car's heading";
        // Adding a turn before the remainder lets -30 and 330 both compare as 330.
        EXPECT_NEAR(std::fmod(e.z + 360.0f, 360.0f), c.roll, 1e-3);
    }
}

TEST(Level2, ATreatedSleeperTurnsGreyAndStopsReactingAndOnlyItChanges) {
    Yard y;
    y.treat(1);
    // No frame has run since the contact, so the handler itself must have done this.
    EXPECT_FALSE(y.sleepers[1]->enabled());
    expectColor(y.sleepers[1]->gameObject().getComponent<rs::MeshRenderer>()->color(), kTreated);
    EXPECT_TRUE(y.sleepers[0]->enabled());
    expectColor(y.sleepers[0]->gameObject().getComponent<rs::MeshRenderer>()->color(), kTimber);
}

TEST(Level2, TheRunIsDecidedOneSecondAfterTheFinishFromTheListAtThatMoment) {
    struct Case {
        const char* name;
        int listed;
        std::vector<int> treated;  // index `listed` is the spare, not on the list
        const char* outcome;
    };
    // In the last case index 2 is the spare, so Sleeper1 is still untreated and the run fails
    // although two sleepers were treated.
    const std::vector<Case> cases = {
        {"an empty list completes", 0, {}, "complete"},
        {"every listed sleeper treated completes", 3, {0, 1, 2}, "complete"},
        {"one listed sleeper left fails", 3, {0, 2}, "fail"},
        {"the spare one left does not count", 2, {0, 1}, "complete"},
        {"the spare one treated does not count", 2, {0, 2}, "fail"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Yard y(c.listed);
        for (int i : c.treated) y.treat(i);
        y.reach(*y.finish);
        // 49 frames of 0.02 s, one short of the second; the two frames played next end at 1.02 s,
        // so the decision has to fall between the two checks.
        y.app->run(0.98);
        EXPECT_EQ(y.outcome(), "");
        EXPECT_EQ(y.app->engine().timeScale(), 1);
        y.app->run(0.04);
        EXPECT_EQ(y.outcome(), c.outcome);
        EXPECT_EQ(y.app->engine().timeScale(), 0);
    }
}

TEST(Level2, ASleeperTreatedAfterTheFinishChangesNothingAndAFailStaysAFail) {
    Yard y(2);
    y.treat(0);
    y.reach(*y.finish);
    // The list was already judged at the contact; only showing the result waits, so this treatment
    // comes too late.
    y.treat(1);  // during the 1 s wait
    y.app->run(1.02);
    EXPECT_EQ(y.outcome(), "fail");

    // Every sleeper is treated now, but the flag is never cleared: a second finish fails too.
    y.app->scene().findPath("GamePlayController/Fail")->setActive(false);
    // The first decision left the time scale at 0, so scaled time has to be started again before
    // the second wait.
    y.app->engine().setTimeScale(1);
    y.reach(*y.finish);
    y.app->run(1.02);
    // The panel was hidden by hand above, so it can only be showing because the second finish
    // failed as well.
    EXPECT_EQ(y.outcome(), "fail");
}

TEST(Level2, AListedSleeperWithoutABoxColliderEndsOnlyThatFinishContact) {
    Yard y(2);
    // Leaves the collider as a treatment would, without going through the handler.
    y.sleepers[1]->gameObject().getComponent<rs::BoxCollider>()->setEnabled(false);
    // A sleeper that has lost its collider altogether cannot be judged.
    rs::GameObject& broken = y.app->scene().addRoot("Broken");
    // Goes last, behind Sleeper0, which is still untreated. The fault expected below therefore
    // also shows that the check does not stop at the first untreated sleeper.
    y.script->arr_of_Wood.push_back(rs::Ref<rs::GameObject>(&broken));
    y.reach(*y.finish);
    EXPECT_EQ(mtest::faults(y.app->engine()), 1);
    y.app->run(1.5);
    // Half a second beyond the usual wait, so a decision that was merely pending would have shown
    // by now.
    EXPECT_EQ(y.outcome(), "");
    // The other handlers go on.
    y.treat(0);
    EXPECT_FALSE(y.sleepers[0]->enabled());
}

TEST(Level2_Player, DrivesAlongItsForwardAxisAtFourTenthsOfItsSpeedFactorInScaledTime) {
    rs::GameObject* car = nullptr;
    // `car` is captured by reference and set when the scene is built, so it is declared before the
    // app and read only after load().
    rstest::TestApp app({[&](rs::Scene& s) {
        car = &s.addRoot("Car");
        car->setLocalEulerAngles({0, 90, 0});
        car->addComponent<Level2_Player>().movingSpeed = 5;
    }});
    app.load();
    app.run(2);
    EXPECT_NEAR(car->position().x, 4, 1e-3);  // 0.4 × 5 × 2 s, along +X
    EXPECT_NEAR(car->position().z, 0, 1e-4);
    // Frames are still played at scale 0, but they must add no distance.
    app.engine().setTimeScale(0);
    app.run(1);
    EXPECT_NEAR(car->position().x, 4, 1e-3);
}

TEST(PlayerScript_2, AnObstacleWithoutABoxColliderIsAContentFaultAndFailsNothing) {
    rs::GameObject *pickup = nullptr, *cone = nullptr, *failPanel = nullptr;
    rstest::TestApp app({[&](rs::Scene& s) {
        auto& panels = s.addRoot("GamePlayController");
        auto& gp = panels.addComponent<GamePlay>();
        gp.pausePanel = rs::Ref<rs::GameObject>(&panels.addChild("Pause"));
        failPanel = &panels.addChild("Fail");
        // Starts hidden so that the check at the end can tell whether the script showed it.
        failPanel->setActive(false);
        gp.levelFailPanel = rs::Ref<rs::GameObject>(failPanel);
        gp.levelCompletePanel = rs::Ref<rs::GameObject>(&panels.addChild("Complete"));
        pickup = &s.addRoot("Pickup");
        auto& beep = pickup->addChild("Beep").addComponent<rs::AudioSource>();
        // Keeps the source silent on its own, so if it plays, the script started it.
        beep.playOnEnable = false;
        pickup->addComponent<PlayerScript_2>().beep = rs::Ref<rs::AudioSource>(&beep);
        cone = &s.addRoot("Cone");
        cone->setLocalPosition({0, 0, 40});
        cone->setTag("obstacle");
        // A collider of another shape gives the hook a valid argument, while a lookup for a box
        // collider on the cone finds nothing.
        cone->addComponent<rs::SphereCollider>();
    }});
    app.load();
    pickup->getComponent<PlayerScript_2>()->onCollisionEnter(*cone->getComponent<rs::Collider>());
    // Leaves time for a delayed fail or beep to appear before checking that neither did.
    app.run(2);
    EXPECT_EQ(mtest::faults(app.engine()), 1);
    EXPECT_FALSE(failPanel->activeSelf());
    EXPECT_FALSE(pickup->findChild("Beep")->getComponent<rs::AudioSource>()->isPlaying());
}

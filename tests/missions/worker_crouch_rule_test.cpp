// The worker's crouch rule: asked crouching and no room to stand always hold; otherwise he
// stands, unless the extended menu's level 6 or 7 has its mission script crouch him.
#include <gtest/gtest.h>

#include "frontend/MainMenu.hpp"
#include "missions/Player_Mcanic.hpp"
#include "missions/Player_Track_Build.hpp"
#include "missions/WorkerCrouchRule.hpp"
#include "support/test_app.hpp"

namespace {

using railsite::MainMenu;
using railsite::Player_Mcanic;
using railsite::Player_Track_Build;

// A scene with both mission workers, so both class-wide instances are live.
struct Workers {
    // ScrewBtn is added before the Player_Mcanic component because findPath has to find it when
    // the reference is filled in.
    rstest::TestApp app{{[](rs::Scene& s) {
        s.addRoot("Picker").addComponent<Player_Track_Build>();
        auto& screwer = s.addRoot("Screwer");
        s.addRoot("ScrewBtn");
        screwer.addComponent<Player_Mcanic>().ScrewBtn = rs::Ref<rs::GameObject>(s.findPath("ScrewBtn"));
    }}};
    // Loading here means the accessors below, which dereference Instance without a check, can be
    // used as soon as a Workers exists.
    Workers() { app.load(0); }
    Player_Track_Build& picker() { return *Player_Track_Build::Instance.get(); }
    Player_Mcanic& screwer() { return *Player_Mcanic::Instance.get(); }
};

// The first value says whether he is on the ground and the second whether crouching is asked for;
// kBlocked sets the last two for the lack of room to stand.
constexpr rs::CrouchQuery kStanding{true, false, false, false};
constexpr rs::CrouchQuery kAsked{true, true, false, false};
constexpr rs::CrouchQuery kAskedInTheAir{false, true, false, false};
constexpr rs::CrouchQuery kBlocked{true, false, true, true};

TEST(WorkerCrouchRule, FollowsTheMissionOnlyInItsLevel) {
    struct Case {
        const char* what;
        int level;
        bool isPick, isDrop, pickCrouch, screwCrouch;
        rs::CrouchQuery query;
        bool crouch;
    };
    // Level 6 needs the picker's isCrouch together with isPick or isDrop, and level 7 looks at the
    // screwer's isCrouch alone. The first row raises both workers' flags in level 3 to show that
    // they count for nothing there.
    const Case cases[] = {
        {"another level: stands", 3, true, false, true, true, kStanding, false},
        {"another level: asked", 3, false, false, false, false, kAsked, true},
        {"asked in the air: stands", 3, false, false, false, false, kAskedInTheAir, false},
        {"no room to stand", 3, false, false, false, false, kBlocked, true},
        {"level 6 before pick or drop was pressed", 6, false, false, true, false, kStanding, false},
        {"level 6 picking", 6, true, false, true, false, kStanding, true},
        {"level 6 picked, done crouching", 6, true, false, false, false, kStanding, false},
        {"level 6 after the drop button", 6, false, true, true, false, kStanding, true},
        {"level 6 ignores the screwing worker", 6, false, false, false, true, kStanding, false},
        {"level 6 asked while not picking", 6, true, false, false, false, kAsked, true},
        {"level 7 screwing", 7, false, false, false, true, kStanding, true},
        {"level 7 not screwing", 7, true, false, true, false, kStanding, false},
        {"level 7 asked", 7, false, false, false, false, kAsked, true},
    };
    Workers w;
    for (const Case& c : cases) {
        // One pair of workers serves all the rows, so each row sets the level and all four flags;
        // one left out would carry over from the row before.
        MainMenu::levelNo = c.level;
        w.picker().isPick = c.isPick;
        w.picker().isDrop = c.isDrop;
        w.picker().isCrouch = c.pickCrouch;
        w.screwer().isCrouch = c.screwCrouch;
        EXPECT_EQ(railsite::workerCrouchRule(c.query), c.crouch) << c.what;
    }
}

TEST(WorkerCrouchRule, WithoutTheLevelsWorkerHeStands) {
    // No scene is built here, so levels 6 and 7 are asked about without their workers. The reset
    // comes before levelNo is set, so it cannot undo the level under test.
    rs::ClassValues::resetAll();
    for (int level : {6, 7}) {
        MainMenu::levelNo = level;
        EXPECT_FALSE(railsite::workerCrouchRule(kStanding)) << level;
        // The request to crouch is honoured even with no mission worker to ask.
        EXPECT_TRUE(railsite::workerCrouchRule(kAsked)) << level;
    }
}

}  // namespace

// The on-foot character controller: walking and turning, ground, walls and low edges,
// crouching with standing up refused under a low ceiling, the crouch-rule hook, Animator
// parameters, and trigger reports of the worker's own collider.
#include "engine/character.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/animation.hpp"
#include "engine/physics.hpp"
#include "engine/script.hpp"
#include "support/test_app.hpp"

namespace {

using rs::Vec3;

// Counts the trigger contacts its object begins.
class CharacterProbe : public rs::Script {
public:
    std::vector<std::string> entered;
    void onTriggerEnter(rs::Collider& c) override { entered.push_back(c.gameObject().name()); }
    static void describe(rs::TypeBuilder<CharacterProbe>&) {}
};

void solid(rs::Scene& s, const char* name, Vec3 centre, Vec3 size, bool trigger = false) {
    auto& o = s.addRoot(name);
    o.setLocalPosition(centre);
    auto& c = o.addComponent<rs::BoxCollider>();
    c.size = size;
    c.isTrigger = trigger;
}

/// A worker on a wide slab whose top is at y = 0, plus whatever `extra` adds.
struct Site {
    explicit Site(std::function<void(rs::Scene&)> extra = {}, Vec3 start = {0, 0, 0})
        : app({[extra, start](rs::Scene& s) {
              solid(s, "Ground", {0, -0.5f, 0}, {100, 1, 100});
              if (extra) extra(s);
              auto& worker = s.addRoot("Worker");
              worker.setLocalPosition(start);
              worker.addComponent<rs::CharacterController>();
              auto& anim = worker.addChild("Model").addComponent<rs::Animator>();
              anim.parameters.push_back("Walk");
              anim.parameters.push_back("Crouch");
              worker.addComponent<CharacterProbe>();
          }}) {
        app.load();
        app.run(0.2);
    }
    rs::GameObject& worker() { return *app.scene().findPath("Worker"); }
    rs::CharacterController& controller() { return *worker().getComponent<rs::CharacterController>(); }
    rs::Animator& animator() { return *app.scene().findPath("Worker/Model")->getComponent<rs::Animator>(); }
    rs::Input& input() { return app.engine().input(); }
    rstest::TestApp app;
};

/// Puts the run-wide crouch rule back when the test ends.
struct RunRuleGuard {
    ~RunRuleGuard() { rs::CharacterController::setRunCrouchRule({}); }
};

}  // namespace

RAILSITE_SCRIPT(CharacterProbe)

TEST(Character, WalksForwardOnTheGroundAndSetsTheWalkParameter) {
    Site site;
    EXPECT_TRUE(site.controller().isGrounded());
    site.input().leftJoystick = {0, 1};
    site.app.run(1);
    const Vec3 p = site.worker().position();
    EXPECT_NEAR(p.z, site.controller().walkSpeed * 1.0f, 0.1f);
    EXPECT_NEAR(p.x, 0, 0.01f);
    EXPECT_NEAR(p.y, 0, 0.03f);
    EXPECT_TRUE(site.controller().isGrounded());
    EXPECT_TRUE(site.animator().getBool("Walk"));

    site.input().leftJoystick = {0, 0};
    site.app.run(0.2);
    EXPECT_FALSE(site.animator().getBool("Walk"));
    EXPECT_NEAR(site.worker().position().z, p.z, 0.06f);
}

TEST(Character, TurnsWithTheRightStickAndWalksWhereItFaces) {
    Site site;
    site.input().rightJoystick = {1, 0};
    site.app.run(0.76);  // 120 degrees a second
    site.input().rightJoystick = {0, 0};
    EXPECT_NEAR(site.worker().eulerAngles().y, 90, 1.5f);
    site.input().leftJoystick = {0, 1};
    site.app.run(1);
    EXPECT_GT(site.worker().position().x, 2.2f);
    EXPECT_NEAR(site.worker().position().z, 0, 0.1f);
}

TEST(Character, FallsOntoTheGround) {
    Site site({}, {0, 2, 0});
    site.app.run(1);
    EXPECT_NEAR(site.worker().position().y, 0, 0.03f);
    EXPECT_TRUE(site.controller().isGrounded());
}

TEST(Character, WalksOverLowEdgesAndStopsAtWalls) {
    struct Case {
        const char* name;
        float height;  // of a long block starting at z = 1
        float endZ;
        float endY;
    };
    const std::vector<Case> cases = {
        {"kerb below the step height", 0.2f, 5.0f, 0.2f},
        {"wall", 1.2f, 1.0f - 0.3f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const float h = c.height;
        Site site([h](rs::Scene& s) { solid(s, "Block", {0, h / 2, 11}, {6, h, 20}); });
        site.input().leftJoystick = {0, 1};
        site.app.run(2);
        EXPECT_NEAR(site.worker().position().z, c.endZ, 0.1f);
        EXPECT_NEAR(site.worker().position().y, c.endY, 0.03f);
        EXPECT_TRUE(site.controller().isGrounded());
    }
}

TEST(Character, SlidesAlongAWallItWalksIntoAtAnAngle) {
    Site site([](rs::Scene& s) { solid(s, "Wall", {0, 1, 1.5f}, {20, 2, 1}); });
    site.input().leftJoystick = {0.7071f, 0.7071f};
    site.app.run(1.5);
    EXPECT_NEAR(site.worker().position().z, 1.0f - 0.3f, 0.05f);
    EXPECT_GT(site.worker().position().x, 1.5f);
}

TEST(Character, CrouchesWhenAskedAndStandsUpOnlyWhereThereIsRoom) {
    // A roof from z = 2 to z = 6 whose underside is at 1.3: too low to stand under.
    Site site([](rs::Scene& s) { solid(s, "Roof", {0, 1.4f, 4}, {6, 0.2f, 4}); });
    auto& cc = site.controller();

    // Standing, the roof stops the worker.
    site.input().leftJoystick = {0, 1};
    site.app.run(1.5);
    EXPECT_LT(site.worker().position().z, 2.0f);
    EXPECT_FALSE(cc.isCrouching());

    site.input().crouchHeld = true;
    site.app.run(0.1);
    EXPECT_TRUE(cc.isCrouching());
    EXPECT_FLOAT_EQ(cc.currentHeight(), cc.crouchHeight);
    EXPECT_TRUE(site.animator().getBool("Crouch"));
    site.app.run(2.5);  // crouched, it fits under the roof
    const float under = site.worker().position().z;
    EXPECT_GT(under, 3.0f);

    // Letting go under the roof: standing up is refused.
    site.input().crouchHeld = false;
    site.input().leftJoystick = {0, 0};
    site.app.run(0.5);
    EXPECT_TRUE(cc.isCrouching());
    EXPECT_TRUE(site.animator().getBool("Crouch"));

    // Out in the open again, he stands.
    site.input().leftJoystick = {0, 1};
    site.app.run(4);
    EXPECT_GT(site.worker().position().z, 6.5f);
    EXPECT_FALSE(cc.isCrouching());
    EXPECT_FLOAT_EQ(cc.currentHeight(), cc.height);
    EXPECT_FALSE(site.animator().getBool("Crouch"));
}

TEST(Character, DoesNotCrouchInTheAir) {
    Site site({}, {0, 30, 0});
    site.input().crouchHeld = true;
    site.app.run(0.5);
    EXPECT_FALSE(site.controller().isGrounded());
    EXPECT_FALSE(site.controller().isCrouching());
}

TEST(Character, TheCrouchRuleIsConsultedOnEveryStepAndItsAnswerKept) {
    RunRuleGuard guard;
    Site site([](rs::Scene& s) { solid(s, "Roof", {0, 1.4f, 4}, {6, 0.2f, 4}); });
    std::vector<rs::CrouchQuery> asked;

    // The run-wide rule serves a controller without its own.
    rs::CharacterController::setRunCrouchRule([&](const rs::CrouchQuery& q) {
        asked.push_back(q);
        return true;
    });
    site.app.frames(3);
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_TRUE(asked.back().grounded);
    EXPECT_FALSE(asked.back().crouchAsked);
    EXPECT_TRUE(asked.back().crouching);
    EXPECT_TRUE(site.controller().isCrouching());

    // Its own rule comes first; it is told when the space above is blocked, and standing up
    // under the roof is refused even when the rule says stand.
    site.input().crouchHeld = true;
    site.input().leftJoystick = {0, 1};
    site.app.run(3.5);
    ASSERT_GT(site.worker().position().z, 3.0f);
    asked.clear();
    std::vector<rs::CrouchQuery> own;
    site.controller().crouchRule = [&](const rs::CrouchQuery& q) {
        own.push_back(q);
        return false;
    };
    site.input().leftJoystick = {0, 0};
    site.app.frames(2);
    EXPECT_TRUE(asked.empty());
    ASSERT_EQ(own.size(), 2u);
    EXPECT_TRUE(own.back().blockedAbove);
    EXPECT_TRUE(own.back().crouchAsked);
    EXPECT_TRUE(site.controller().isCrouching());
}

TEST(Character, TheWorkersColliderReportsTriggerContacts) {
    Site site([](rs::Scene& s) { solid(s, "PickPoint", {0, 0.5f, 2}, {1, 1, 1}, true); });
    auto& body = site.worker().addComponent<rs::BoxCollider>();
    body.isTrigger = true;
    body.size = {0.6f, 1.6f, 0.6f};
    body.center = {0, 1.0f, 0};  // clear of the ground
    ASSERT_NE(site.worker().getComponent<rs::RigidBody>(), nullptr);
    EXPECT_TRUE(site.worker().getComponent<rs::RigidBody>()->isKinematic);
    auto& seen = site.worker().getComponent<CharacterProbe>()->entered;
    site.app.run(0.3);
    EXPECT_TRUE(seen.empty());
    site.input().leftJoystick = {0, 1};
    site.app.run(1);
    EXPECT_EQ(seen, std::vector<std::string>{"PickPoint"});
}

TEST(Character, AHiddenWorkerDoesNotMove) {
    Site site;
    site.worker().setActive(false);
    site.input().leftJoystick = {0, 1};
    site.app.run(0.5);
    site.worker().setActive(true);
    site.input().leftJoystick = {0, 0};
    site.app.run(0.1);
    EXPECT_NEAR(site.worker().position().z, 0, 0.01f);
}

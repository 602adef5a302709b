// Animation state machines: boolean parameters, the enabled switch, timed events and poses.
#include <gtest/gtest.h>

#include "engine/animation.hpp"
#include "engine/script.hpp"
#include "support/test_app.hpp"

namespace {

// Records the events that reached it.
class AnEvents : public rs::Script {
public:
    std::vector<std::string> heard;
    void Hit(std::string what) { heard.push_back(what); }
    static void describe(rs::TypeBuilder<AnEvents>& t) { t.method("Hit", &AnEvents::Hit); }
};
RAILSITE_SCRIPT(AnEvents)

class Animators : public ::testing::Test {
protected:
    Animators()
        : app({[this](rs::Scene& s) {
              auto& dumper = s.addRoot("Dumper");
              listener = &dumper.addComponent<AnEvents>();
              animator = &dumper.addComponent<rs::Animator>();
              animator->parameters.push_back("dumperup");
              const rs::Ref<rs::GameObject> self(&dumper);
              // Listed out of order on purpose: events fire in time order.
              animator->events.push_back({1.0f, rs::Binding{self, "AnEvents", "Hit", std::string("late")}});
              animator->events.push_back({0.5f, rs::Binding{self, "AnEvents", "Hit", std::string("early")}});
          }}) {
        app.load();
    }
    rs::Animator* animator = nullptr;
    AnEvents* listener = nullptr;
    rstest::TestApp app;
};

TEST_F(Animators, BooleanParametersStartFalseAndHoldWhatIsSet) {
    EXPECT_FALSE(animator->getBool("dumperup"));
    EXPECT_EQ(animator->values().count("dumperup"), 1u);
    animator->setBool("dumperup", true);
    EXPECT_TRUE(animator->getBool("dumperup"));
    animator->setBool("never declared", true);
    EXPECT_TRUE(animator->getBool("never declared"));
    EXPECT_FALSE(animator->getBool("unknown"));
}

TEST_F(Animators, TimedEventsCallTheirBindingsOnceInTimeOrder) {
    app.run(0.4);
    EXPECT_TRUE(listener->heard.empty());
    app.run(0.2);
    EXPECT_EQ(listener->heard, (std::vector<std::string>{"early"}));
    app.run(2);
    EXPECT_EQ(listener->heard, (std::vector<std::string>{"early", "late"}));
}

TEST_F(Animators, SwitchedOffItPlaysNoTimeAndFiresNoEvents) {
    animator->setEnabled(false);
    app.run(2);
    EXPECT_EQ(animator->playTime(), 0.0);
    EXPECT_TRUE(listener->heard.empty());
    animator->setEnabled(true);
    app.run(0.6);
    EXPECT_EQ(listener->heard, (std::vector<std::string>{"early"}));
}

TEST_F(Animators, APoseTurnsTowardsItsRotationWhileItsParameterIsTrueAndBackAfter) {
    animator->poses.push_back({"dumperup", {0, 0, 40}, 40});
    app.frames(1);
    animator->setBool("dumperup", true);
    app.run(0.5);
    EXPECT_NEAR(animator->gameObject().localEulerAngles().z, 20, 0.5);
    app.run(1);
    EXPECT_NEAR(animator->gameObject().localEulerAngles().z, 40, 1e-3);
    animator->setBool("dumperup", false);
    app.run(1.1);
    EXPECT_NEAR(animator->gameObject().localEulerAngles().z, 0, 1e-3);
}

// Several poses on one object: the first whose parameter is true is held (they do not pull
// against each other), and with none true the object goes back to rest.
TEST_F(Animators, TheFirstTruePoseIsHeld) {
    animator->poses.push_back({"Sit", {40, 0, 0}, 400});
    animator->poses.push_back({"Tool", {20, 0, 0}, 400});
    app.frames(1);
    animator->setBool("Tool", true);
    app.run(0.5);
    EXPECT_NEAR(animator->gameObject().localEulerAngles().x, 20, 1e-3);
    animator->setBool("Sit", true);
    app.run(0.5);
    EXPECT_NEAR(animator->gameObject().localEulerAngles().x, 40, 1e-3);
    animator->setBool("Sit", false);
    animator->setBool("Tool", false);
    app.run(0.5);
    EXPECT_NEAR(animator->gameObject().localEulerAngles().x, 0, 1e-3);
}

// One state machine poses several parts: each part holds the first of its own poses whose
// parameter is true, and a pose with a position moves its part there too; every part goes
// back to where it rested when the parameter falls.
TEST_F(Animators, PosesTurnAndMoveThePartsTheyNameAndEachPartGoesBackToItsOwnRest) {
    rs::GameObject& self = animator->gameObject();
    rs::GameObject& knee = self.addChild("Knee");
    knee.setLocalEulerAngles({5, 0, 0});
    self.setLocalPosition({0, 1, 0});
    animator->poses.push_back({"Crouch", {10, 0, 0}, 100, {}, rs::Vec3{0, 0.5f, 0}, 1});
    animator->poses.push_back({"Crouch", {80, 0, 0}, 400, rs::Ref<rs::GameObject>(&knee)});
    animator->poses.push_back({"Tool", {30, 0, 0}, 400, rs::Ref<rs::GameObject>(&knee)});
    app.frames(1);
    animator->setBool("Crouch", true);
    app.run(0.25);
    // Half way down at 1 m a second; the knee, faster, is there.
    EXPECT_NEAR(self.localPosition().y, 0.75f, 0.03f);
    EXPECT_NEAR(knee.localEulerAngles().x, 80, 1e-3);
    app.run(0.5);
    EXPECT_NEAR(self.localPosition().y, 0.5f, 1e-4);
    EXPECT_NEAR(self.localEulerAngles().x, 10, 1e-3);

    // The knee's first true pose wins; the object keeps its crouch.
    animator->setBool("Crouch", false);
    animator->setBool("Tool", true);
    app.run(0.5);
    EXPECT_NEAR(knee.localEulerAngles().x, 30, 1e-3);
    EXPECT_NEAR(self.localPosition().y, 1, 1e-4);
    EXPECT_NEAR(self.localEulerAngles().x, 0, 1e-3);

    animator->setBool("Tool", false);
    app.run(0.5);
    EXPECT_NEAR(knee.localEulerAngles().x, 5, 1e-3);
}

// Scenarios read the parameters as one text, by name.
TEST_F(Animators, ItsParametersReadAsOneText) {
    animator->setBool("Sit", true);
    const rs::FieldInfo* values = animator->type().field("values");
    ASSERT_NE(values, nullptr);
    EXPECT_FALSE(values->contentSettable);
    EXPECT_EQ(values->text(*animator), "Sit=true dumperup=false");
}

}  // namespace

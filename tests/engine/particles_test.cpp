// Particle effects: sent at their rate while shown, gone when hidden, held at time scale 0,
// capped, left behind in world space, and the same for the same seed.
#include "engine/particles.hpp"

#include <gtest/gtest.h>

#include "engine/game_object.hpp"
#include "support/test_app.hpp"

namespace {

// Drives one particle system through a small scene and checks how many particles live, and where,
// after a given running time. The fixture loads it hidden, so that a test can change its settings
// before showing the object starts it. At 10 a second, a life of 1 s and no spread, counts follow
// from the time alone. Showing, hiding, Play and Stop control the sending, and app.run() moves
// time on.
class Particles : public ::testing::Test {
protected:
    Particles()
        : app({[this](rs::Scene& s) {
              rs::GameObject& o = s.addRoot("Dust");
              o.setActive(false);
              dust = &o.addComponent<rs::ParticleSystem>();
              dust->rate = 10;
              dust->lifetime = 1;
              dust->lifetimeSpread = 0;
              dust->speed = 2;
              dust->spread = 0;
          }}) {
        app.load();
    }
    rs::GameObject& object() { return dust->gameObject(); }
    // Declared before app, so that its null is written before app is constructed with the builder
    // that stores into it.
    rs::ParticleSystem* dust = nullptr;
    rstest::TestApp app;
};

TEST_F(Particles, SendAtTheirRateWhileShownAndLiveTheirLifetime) {
    app.run(1);
    EXPECT_EQ(dust->particleCount(), 0);  // hidden: nothing
    object().setActive(true);
    EXPECT_TRUE(dust->isEmitting());
    app.run(0.5);
    EXPECT_EQ(dust->particleCount(), 5);
    app.run(2);
    // Steady: as many are born as die, a second's worth.
    EXPECT_NEAR(dust->particleCount(), 10, 1);
    // Straight up at their speed, minus nothing: the oldest has risen about 2 m.
    EXPECT_NEAR(dust->particles().front().position.y, 2, 0.1);

    dust->Stop();
    app.run(0.5);
    EXPECT_NEAR(dust->particleCount(), 5, 1);  // the living play out their lives
    // With the 0.5 s before, 1.1 s have passed since Stop, longer than the 1 s a particle lives.
    app.run(0.6);
    EXPECT_EQ(dust->particleCount(), 0);
}

TEST_F(Particles, HidingClearsThemAndShowingPlaysAfresh) {
    object().setActive(true);
    app.run(0.5);
    object().setActive(false);
    EXPECT_EQ(dust->particleCount(), 0);
    EXPECT_FALSE(dust->isEmitting());
    app.run(0.5);
    EXPECT_EQ(dust->particleCount(), 0);
    object().setActive(true);
    app.run(0.3);
    EXPECT_EQ(dust->particleCount(), 3);

    // Without playOnEnable it waits for Play.
    object().setActive(false);
    // Set while hidden, because the choice takes effect at the moment of showing.
    dust->playOnEnable = false;
    object().setActive(true);
    app.run(0.5);
    EXPECT_EQ(dust->particleCount(), 0);
    dust->Play();
    app.run(0.5);
    EXPECT_EQ(dust->particleCount(), 5);
}

TEST_F(Particles, ABurstThenSendingForADuration) {
    dust->burst = 20;
    dust->duration = 0.5f;
    dust->maxParticles = 100;
    object().setActive(true);
    EXPECT_EQ(dust->particleCount(), 20);  // the burst comes at once
    app.run(0.5);
    // The 20 of the burst, and 10 a second for 0.5 s.
    EXPECT_EQ(dust->particleCount(), 25);
    EXPECT_FALSE(dust->isEmitting());
    app.run(0.6);
    EXPECT_EQ(dust->particleCount(), 5);  // the burst has died, the rest still lives
}

TEST_F(Particles, AtMostMaxParticlesLiveTheOldestMakingWay) {
    dust->maxParticles = 4;
    dust->rate = 100;
    object().setActive(true);
    app.run(0.5);
    EXPECT_EQ(dust->particleCount(), 4);
    // At 100 a second the newest four were sent within about 0.04 s. Had new ones been refused
    // instead, the survivors would be nearly 0.5 s old.
    for (const auto& p : dust->particles()) EXPECT_LT(p.age, 0.1f);
}

TEST_F(Particles, TimeScaleZeroHoldsThem) {
    object().setActive(true);
    app.run(0.5);
    // A copy, since plain auto drops a reference, so the comparison below is not of the list with
    // itself.
    const auto before = dust->particles();
    app.engine().setTimeScale(0);
    app.run(1);
    ASSERT_EQ(dust->particles().size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) EXPECT_EQ(dust->particles()[i].position, before[i].position);
}

TEST_F(Particles, StayInTheWorldWhereTheyWereSentAndFall) {
    dust->gravity = 10;
    dust->speed = 0;
    object().setActive(true);
    app.run(0.2);
    const rs::Vec3 first = dust->particles().front().position;
    object().setPosition({50, 0, 0});
    app.run(0.3);
    EXPECT_NEAR(dust->particles().front().position.x, first.x, 1e-4);
    // Falling from rest at 10, a particle sent at 0.1 s has dropped 0.05 m at 0.2 s and 0.8 m at
    // 0.5 s, well past the 0.5 asked for.
    EXPECT_LT(dust->particles().front().position.y, first.y - 0.5f);
    EXPECT_NEAR(dust->particles().back().position.x, 50, 1e-4);  // the new ones start here
}

TEST_F(Particles, TheSameSeedGivesTheSameParticlesAndSizeAndColourFollowAge) {
    // Each call builds its own app, so the runs share no state and only the seed can make them
    // differ.
    auto positions = [](int seed) {
        rstest::TestApp a({[seed](rs::Scene& s) {
            auto& ps = s.addRoot("Dust").addComponent<rs::ParticleSystem>();
            ps.seed = seed;
            ps.spread = 60;
            ps.radius = 1;
        }});
        a.load();
        a.run(0.5);
        std::vector<rs::Vec3> out;
        for (const auto& p : a.scene().findPath("Dust")->getComponent<rs::ParticleSystem>()->particles())
            out.push_back(p.position);
        return out;
    };
    EXPECT_EQ(positions(7), positions(7));
    EXPECT_NE(positions(7), positions(8));

    rs::ParticleSystem::Particle p;
    p.life = 2;
    p.age = 1;
    dust->startSize = 0.2f;
    dust->endSize = 1.0f;
    dust->startColor = {1, 1, 1, 1};
    dust->endColor = {0, 0, 0, 0};
    // Age 1 of life 2 is halfway: 0.2 + 0.8 * 0.5 = 0.6.
    EXPECT_NEAR(dust->sizeOf(p), 0.6f, 1e-5);
    EXPECT_NEAR(dust->colorOf(p).a, 0.5f, 1e-5);
}

}  // namespace

// Passengers walking to a point by fixed steps, waypoint walkers driven through their rigid
// body, parking bays with one flag per class, and the accident reports of the player's vehicle.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio.hpp"
#include "engine/physics.hpp"
#include "machines/machine_test_support.hpp"
#include "passengers/MovePassenger.hpp"
#include "passengers/RayCastPublic.hpp"
#include "passengers/WayPoint.hpp"
#include "passengers/parkingPoint.hpp"
#include "passengers/parkingPoint1.hpp"
#include "passengers/parkingPoint2.hpp"
#include "passengers/parkingPoint3.hpp"
#include "support/test_app.hpp"

using namespace railsite;
using rs::Vec3;

// --- MovePassenger ---------------------------------------------------------------------

TEST(MovePassenger, StepsAFixedLengthPerFrameTickAndIsGoneOnArrival) {
    struct Case {
        const char* name;
        float moveSpeed;
        float distance;
        float timeScale;
        int ticksShown;  // frame ticks after which he is still shown; gone on the next
    };
    // moveSpeed is a length per tick, not per second, which is why the row with time scale 0
    // expects the same 18 ticks as the one with 1. The first row also places the arrival distance
    // between 0.07, where he is gone, and 0.12, where he is still shown.
    const std::vector<Case> cases = {
        {"0.05 a tick over 1.02: 18 steps leave 0.12, the 19th 0.07, close enough", 0.05f, 1.02f, 1, 18},
        {"paused, he walks on all the same", 0.05f, 1.02f, 0, 18},
        {"a step longer than the way lands on the target at once", 2, 1, 1, 0},
        {"0.25 a tick over 1: the 4th step lands right on the target", 0.25f, 1, 1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the app because the scene builder captures them by reference and fills
        // them in during load().
        rs::GameObject *person = nullptr, *door = nullptr;
        rstest::TestApp app({[&](rs::Scene& s) {
            door = &s.addRoot("Door");
            door->setLocalPosition({c.distance, 0, 0});
            person = &s.addRoot("Person");
            auto& walk = person->addComponent<MovePassenger>();
            walk.target = rs::Ref<rs::GameObject>(door);
            walk.moveSpeed = c.moveSpeed;
        }});
        app.load();
        app.engine().setTimeScale(c.timeScale);
        app.frames(c.ticksShown);
        EXPECT_TRUE(person->activeSelf());
        if (c.ticksShown > 0) {
            // For the first row this is 18 steps of 0.05, so x is 0.9.
            EXPECT_NEAR(person->position().x, c.moveSpeed * static_cast<float>(c.ticksShown), 1e-4);
        }
        app.frames(1);
        EXPECT_FALSE(person->activeSelf());
        // He stands exactly on the door only if his steps cover the whole way. Four steps of 0.25
        // make 1 and do, but 19 steps of 0.05 make 0.95 of 1.02, so there he vanishes short of it
        // and no equal position is expected.
        if (c.distance <= c.moveSpeed * static_cast<float>(c.ticksShown + 1)) {
            EXPECT_EQ(person->position(), door->position());
        }
    }
}

// --- WayPoint --------------------------------------------------------------------------

namespace {

// A floating walker at the origin and waypoints at the given places, with the time scale
// already where the test wants it when the walker is created.
struct Walk {
    // The builder copies the arguments but keeps a pointer to this Walk, so the object must stay
    // where it is until the scene is built. The walker is created by load(), which each test calls
    // itself; until then walker and way are null and body() must not be called.
    Walk(std::vector<Vec3> points, bool patrol, float speed = 2) {
        app = std::make_unique<rstest::TestApp>(std::vector<rstest::TestApp::Build>{[=, this](rs::Scene& s) {
            walker = &s.addRoot("Walker");
            auto& body = walker->addComponent<rs::RigidBody>();
            // The scene has no ground, so with gravity on he would fall and the distances to the
            // waypoints would be off.
            body.useGravity = false;
            auto& box = walker->addComponent<rs::BoxCollider>();
            box.size = {0.5f, 0.5f, 0.5f};
            way = &walker->addComponent<WayPoint>();
            way->Speed = speed;
            way->doPatrol = patrol;
            for (std::size_t i = 0; i < points.size(); ++i) {
                auto& p = s.addRoot("P" + std::to_string(i));
                p.setLocalPosition(points[i]);
                way->Waypooints.push_back(rs::Ref<rs::GameObject>(&p));
            }
        }});
    }
    rs::RigidBody& body() { return *walker->getComponent<rs::RigidBody>(); }
    std::unique_ptr<rstest::TestApp> app;
    rs::GameObject* walker = nullptr;
    WayPoint* way = nullptr;
};

}  // namespace

TEST(WayPoint, WalksByItsBodysVelocityFacingTheWaypointAndTurnsOnceWithinOneUnit) {
    Walk w({{0, 0, 10}, {6, 0, 10}}, true);
    w.app->load();
    w.app->run(1);
    EXPECT_NEAR(w.walker->position().z, 2, 0.1);  // 2 units a second, physics moving it
    EXPECT_NEAR(w.body().velocity().z, 2, 1e-3);
    EXPECT_NEAR(w.walker->forward().z, 1, 1e-4);
    EXPECT_EQ(w.way->curwayPoint, 0);

    // This puts him 0.8 short of the waypoint at z 10, inside the one unit at which he turns to
    // the next.
    w.walker->setPosition({0, 0, 9.2f});
    w.app->frames(1);
    // Within 1 unit: on to the next waypoint, at the velocity the body had.
    EXPECT_EQ(w.way->curwayPoint, 1);
    // The index moves on in this frame, but Velocity and Target still belong to the old waypoint.
    // The next frame is the first to aim at the new one.
    EXPECT_NEAR(w.way->Velocity.z, 2, 1e-3);
    EXPECT_EQ(w.way->Target, Vec3(0, 0, 10));
    w.app->frames(1);
    EXPECT_EQ(w.way->Target, Vec3(6, 0, 10));
    // From about (0, 0, 9.2) to (6, 0, 10) nearly the whole direction lies along x, about 0.99 of
    // it, so at speed 2 the x part is about 1.98.
    EXPECT_GT(w.way->Velocity.x, 1.9f);
    EXPECT_GT(w.walker->forward().x, 0.95f);
}

TEST(WayPoint, AfterTheLastWaypointAPatrolHeadsBackAndAWalkerWithoutOneStandsFacingIt) {
    for (bool patrol : {false, true}) {
        SCOPED_TRACE(patrol ? "patrol" : "no patrol");
        Walk w({{0, 0, 3}, {0, 0, 6}}, patrol);
        w.app->load();
        // At 2 units a second the walker without a patrol needs only about 2.6 seconds to come
        // within one unit of z 6. The patrol turns near z 5 and again near z 4, about half a
        // second apart, so the length of this run decides which way he is heading when it ends.
        w.app->run(5);
        if (!patrol) {
            // One past the last index of the two waypoints marks the walk as finished.
            EXPECT_EQ(w.way->curwayPoint, 2);
            EXPECT_EQ(w.way->Velocity, Vec3(0));
            const Vec3 stood = w.walker->position();
            // He stops once within one unit of z 6, so just beyond z 5 and not on the waypoint
            // itself.
            EXPECT_NEAR(stood.z, 5.2, 0.2);
            w.app->run(1);
            EXPECT_NEAR(glm::length(w.walker->position() - stood), 0, 1e-3);
            EXPECT_NEAR(w.walker->forward().z, 1, 1e-4) << "still facing the last waypoint";
        } else {
            // Back towards the first one.
            EXPECT_LT(w.way->Velocity.z, -1.9f);
            EXPECT_LT(w.walker->position().z, 5);
            EXPECT_NEAR(w.walker->forward().z, -1, 1e-3);
        }
    }
}

TEST(WayPoint, AWalkerCreatedWhileThePauseHoldsSetsTheTimeScaleBackToOne) {
    Walk w({{0, 0, 10}}, true);
    // Set before load() because the walker is created there and has to meet a time scale of 0.
    w.app->engine().setTimeScale(0);
    w.app->load();
    w.app->frames(1);
    EXPECT_EQ(w.app->engine().timeScale(), 1);
}

// --- parking bays ----------------------------------------------------------------------

namespace {

// One bay of each class, and a vehicle of two colliders under a root tagged as asked.
struct ParkingYard {
    // The colliders sit two levels below the tagged root, on Front and Rear under Van, so a bay
    // has to climb past Van's own tag to find the vehicle's. Only the bays of the first two
    // classes are kept, since the other two are checked for their reset alone.
    explicit ParkingYard(const std::string& rootTag, const std::string& childTag = "Untagged") {
        app = std::make_unique<rstest::TestApp>(std::vector<rstest::TestApp::Build>{[=, this](rs::Scene& s) {
            auto& bays = s.addRoot("Bays");
            auto bay = [&](const char* name) -> rs::GameObject& {
                auto& b = bays.addChild(name);
                mtest::triggerBox(b, "Untagged");
                return b;
            };
            p0 = &bay("Bay0").addComponent<parkingPoint>();
            p1 = &bay("Bay1").addComponent<parkingPoint1>();
            bay("Bay2").addComponent<parkingPoint2>();
            bay("Bay3").addComponent<parkingPoint3>();
            auto& root = s.addRoot("Vehicle");
            root.setTag(rootTag);
            auto& van = root.addChild("Van");
            van.setTag(childTag);
            front = &van.addChild("Front").addComponent<rs::BoxCollider>();
            rear = &van.addChild("Rear").addComponent<rs::BoxCollider>();
        }});
        // Every class's flag starts raised, so the reset at creation shows.
        parkingPoint::parkOk = parkingPoint1::parkOk = parkingPoint2::parkOk = parkingPoint3::parkOk = true;
        app->load();
    }
    std::unique_ptr<rstest::TestApp> app;
    parkingPoint* p0 = nullptr;
    parkingPoint1* p1 = nullptr;
    rs::Collider *front = nullptr, *rear = nullptr;
};

}  // namespace

TEST(ParkingBays, EachClassResetsItsFlagAtCreationAndAnyColliderOfThePlayerSetsOrClearsIt) {
    ParkingYard y("Player");
    for (bool flag : {parkingPoint::parkOk.get(), parkingPoint1::parkOk.get(), parkingPoint2::parkOk.get(),
                      parkingPoint3::parkOk.get()})
        EXPECT_FALSE(flag);

    // The handlers are called by hand instead of moving the vehicle, so the test alone decides
    // which collider enters or leaves and when. Two enters followed by one exit show that a bay
    // keeps no count of the colliders inside it.
    y.p0->onTriggerEnter(*y.front);
    y.p0->onTriggerEnter(*y.rear);
    EXPECT_TRUE(parkingPoint::parkOk);
    EXPECT_FALSE(parkingPoint1::parkOk) << "each class keeps its own flag";
    // The rear still stands in the bay, but one collider leaving clears the flag.
    y.p0->onTriggerExit(*y.front);
    EXPECT_FALSE(parkingPoint::parkOk);

    y.p1->onTriggerEnter(*y.rear);
    EXPECT_TRUE(parkingPoint1::parkOk);
    EXPECT_FALSE(parkingPoint::parkOk);
}

TEST(ParkingBays, OnlyTheTopmostParentsTagCounts) {
    struct Case {
        const char* name;
        const char* rootTag;
        const char* childTag;
        bool counts;
    };
    const std::vector<Case> cases = {
        {"untagged parts under a Player root", "Player", "Untagged", true},
        {"parts tagged otherwise under a Player root", "Player", "Traffic", true},
        {"a Player-tagged part under another root", "Untagged", "Player", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new yard for each case resets the flag, so a value raised by an earlier row cannot
        // leak into the last one, which expects it to stay false.
        ParkingYard y(c.rootTag, c.childTag);
        y.p0->onTriggerEnter(*y.front);
        EXPECT_EQ(parkingPoint::parkOk.get(), c.counts);
    }
}

// --- RayCastPublic ---------------------------------------------------------------------

TEST(RayCastPublic, AMissingEffectLeavesTheRestOfThatContactUndone) {
    rs::GameObject *pickup = nullptr, *walker = nullptr, *car = nullptr, *mirror = nullptr;
    rstest::TestApp app({[&](rs::Scene& s) {
        pickup = &s.addRoot("Pickup");
        // Both sound sources start disabled and the mirror starts hidden, so whatever the contacts
        // switch on can be told from the starting state.
        pickup->addComponent<rs::AudioSource>().setEnabled(false);
        mirror = &pickup->addChild("Mirror");
        mirror->setActive(false);
        auto& hits = pickup->addComponent<RayCastPublic>();
        hits.breakMirrior = rs::Ref<rs::GameObject>(mirror);  // no blood effect given
        walker = &s.addRoot("Walker");
        mtest::triggerBox(*walker, "Public");
        car = &s.addRoot("Car");
        mtest::triggerBox(*car, "Traffic");
        car->addComponent<rs::AudioSource>().setEnabled(false);
    }});
    // The two flags belong to the class and not to the object, so they can be raised before
    // load(); finding them false afterwards shows that creating the component cleared them.
    RayCastPublic::publicDie = true;
    RayCastPublic::accident = true;
    app.load();
    EXPECT_FALSE(RayCastPublic::publicDie);
    EXPECT_FALSE(RayCastPublic::accident);

    auto& hits = *pickup->getComponent<RayCastPublic>();
    // The order inside the handler shows here: the pickup's sound is enabled first, then the
    // missing blood effect throws, and publicDie, which would be raised after it, stays false.
    EXPECT_THROW(hits.onTriggerEnter(*walker->getComponent<rs::Collider>()), rs::ContentFault);
    EXPECT_TRUE(pickup->getComponent<rs::AudioSource>()->enabled());
    EXPECT_FALSE(RayCastPublic::publicDie);

    // The same component goes on to handle another contact after the throw. Touching traffic plays
    // the sound on the car that was hit, shows the broken mirror and raises accident, and needs no
    // blood effect.
    hits.onTriggerEnter(*car->getComponent<rs::Collider>());
    EXPECT_TRUE(car->getComponent<rs::AudioSource>()->isPlaying());
    EXPECT_TRUE(mirror->activeSelf());
    EXPECT_TRUE(RayCastPublic::accident);
}

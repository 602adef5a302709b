// Physics: trigger and collision reports, bodies falling and resting, kinematic and static
// colliders following their transforms, shapes and raycasts.
#include "engine/physics.hpp"

#include <BulletDynamics/Dynamics/btRigidBody.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/rendering.hpp"
#include "engine/script.hpp"
#include "support/test_app.hpp"

namespace {

using rs::Vec3;

// Writes down every report its object gets, as "kind other-object".
class PhysicsProbe : public rs::Script {
public:
    std::vector<std::string> seen;
    void onTriggerEnter(rs::Collider& c) override { seen.push_back("enter " + c.gameObject().name()); }
    void onTriggerStay(rs::Collider& c) override { seen.push_back("stay " + c.gameObject().name()); }
    void onTriggerExit(rs::Collider& c) override { seen.push_back("exit " + c.gameObject().name()); }
    void onCollisionEnter(rs::Collider& c) override { seen.push_back("hit " + c.gameObject().name()); }
    static void describe(rs::TypeBuilder<PhysicsProbe>&) {}
};

using Seen = std::vector<std::string>;

enum class Body { None, Kinematic, Dynamic, Floating };  // Floating: dynamic without gravity

rs::GameObject& place(rs::GameObject& o, Vec3 pos) {
    o.setLocalPosition(pos);
    return o;
}

rs::BoxCollider& box(rs::GameObject& o, Vec3 size, bool trigger = false) {
    auto& c = o.addComponent<rs::BoxCollider>();
    c.size = size;
    c.isTrigger = trigger;
    return c;
}

rs::RigidBody* body(rs::GameObject& o, Body kind) {
    if (kind == Body::None) return nullptr;
    auto& b = o.addComponent<rs::RigidBody>();
    b.isKinematic = kind == Body::Kinematic;
    b.useGravity = kind != Body::Floating;
    return &b;
}

void meshCollider(rs::GameObject& o, const char* mesh, Vec3 size) {
    auto& c = o.addComponent<rs::MeshCollider>();
    c.mesh = mesh;
    c.size = size;
}

PhysicsProbe& probe(rs::GameObject& o) { return o.addComponent<PhysicsProbe>(); }

/// A scene built by one function; the helpers reach objects by path.
struct World {
    explicit World(rstest::TestApp::Build build) : app({std::move(build)}) { app.load(); }
    rs::GameObject& at(const std::string& path) {
        rs::GameObject* o = app.scene().findPath(path);
        EXPECT_NE(o, nullptr) << path;
        return *o;
    }
    Seen& seen(const std::string& path) { return at(path).getComponent<PhysicsProbe>()->seen; }
    /// Reports since the last call.
    Seen take(const std::string& path) {
        Seen s = seen(path);
        seen(path).clear();
        return s;
    }
    void ticks(int n) { app.frames(n); }
    rstest::TestApp app;
};

/// A static ground slab whose top is at y = 0.
void ground(rs::Scene& s) { box(place(s.addRoot("Ground"), {0, -0.5f, 0}), {40, 1, 40}); }

}  // namespace

RAILSITE_SCRIPT(PhysicsProbe)

TEST(PhysicsReports, TriggerEnterStayAndLeaveAreReportedToBothSides) {
    World w([](rs::Scene& s) {
        auto& zone = s.addRoot("Zone");
        box(zone, {2, 2, 2}, true);
        probe(zone);
        auto& mover = place(s.addRoot("Mover"), {5, 0, 0});
        box(mover, {1, 1, 1});
        body(mover, Body::Kinematic);
        probe(mover);
    });
    w.ticks(1);
    EXPECT_EQ(w.take("Mover"), Seen{});

    w.at("Mover").setPosition({0, 0, 0});
    w.ticks(1);
    EXPECT_EQ(w.take("Mover"), (Seen{"enter Zone", "stay Zone"}));
    EXPECT_EQ(w.take("Zone"), (Seen{"enter Mover", "stay Mover"}));
    w.ticks(2);
    EXPECT_EQ(w.take("Mover"), (Seen{"stay Zone", "stay Zone"}));
    w.take("Zone");

    w.at("Mover").setPosition({5, 0, 0});
    w.ticks(1);
    EXPECT_EQ(w.take("Mover"), Seen{"exit Zone"});
    EXPECT_EQ(w.take("Zone"), Seen{"exit Mover"});
    w.ticks(3);
    EXPECT_EQ(w.take("Mover"), Seen{});
}

TEST(PhysicsReports, StaysReachAListenerAddedLaterAndOutliveAnotherListenerGoing) {
    // While no script in the scene listens for stays they are not handed out at all; the
    // count of listeners must follow scripts as they come and go.
    World w([](rs::Scene& s) {
        auto& zone = s.addRoot("Zone");
        box(zone, {2, 2, 2}, true);
        auto& mover = s.addRoot("Mover");
        box(mover, {1, 1, 1});
        body(mover, Body::Kinematic);
        s.addRoot("Other");
    });
    w.ticks(2);
    probe(w.at("Mover"));
    probe(w.at("Other"));
    w.ticks(2);
    EXPECT_EQ(w.take("Mover"), (Seen{"stay Zone", "stay Zone"}));

    w.at("Other").destroy();
    w.ticks(2);
    EXPECT_EQ(w.take("Mover"), (Seen{"stay Zone", "stay Zone"}));
}

TEST(PhysicsReports, ATurnedTriggerBoxTouchesOnlyWhereItsCornersReach) {
    // Turned 45 degrees about Y, a 1x1x1 trigger reaches 0.707 along X; a 0.5 box beside it
    // touches while its near face is inside that, though their bounding boxes meet further out.
    struct Case {
        float x;
        bool touches;
    };
    const Case cases[] = {{0.9f, true}, {0.95f, true}, {0.97f, false}, {1.0f, false}, {1.2f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        World w([&](rs::Scene& s) {
            auto& zone = s.addRoot("Zone");
            zone.setLocalEulerAngles({0, 45, 0});
            box(zone, {1, 1, 1}, true);
            auto& mover = place(s.addRoot("Mover"), {c.x, 0, 0});
            mover.setLocalEulerAngles({0, 0, 0});
            box(mover, {0.5f, 0.5f, 0.5f});
            body(mover, Body::Kinematic);
            probe(mover);
        });
        w.ticks(1);
        EXPECT_EQ(w.take("Mover"), c.touches ? (Seen{"enter Zone", "stay Zone"}) : Seen{});
    }
}

TEST(PhysicsReports, PairsAreFoundWhereverAndHoweverTheyMeet) {
    // Only colliders that moved look for their pairs, in a grid of cells; very large boxes
    // are kept apart. Each case moves a kinematic box from far away onto the zone, holds it
    // there for two ticks, then takes it away again.
    struct Case {
        const char* what;
        Vec3 zoneAt, zoneSize;
        Vec3 moverSize;
        Vec3 onto;  // where the mover goes, touching
    };
    const Case cases[] = {
        {"a small zone", {3, 1, 2}, {1, 1, 1}, {0.5f, 0.5f, 0.5f}, {3.2f, 1, 2}},
        {"far out on the negative side", {-1000, -40, -3000}, {1, 1, 1}, {0.5f, 0.5f, 0.5f}, {-1000, -40, -3000}},
        {"a zone far larger than a cell", {0, 0, 0}, {400, 2, 400}, {0.5f, 0.5f, 0.5f}, {150, 0, -150}},
        {"a mover far larger than a cell", {30, 0, 0}, {1, 1, 1}, {300, 1, 300}, {0, 0, 0}},
        {"across a cell border", {3.9f, 0, 0}, {0.2f, 0.2f, 0.2f}, {0.2f, 0.2f, 0.2f}, {4.05f, 0, 0}},
        {"faces flush, unturned", {0, 0, 0}, {1, 1, 1}, {1, 1, 1}, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World w([&](rs::Scene& s) {
            auto& zone = place(s.addRoot("Zone"), c.zoneAt);
            box(zone, c.zoneSize, true);
            probe(zone);
            auto& mover = place(s.addRoot("Mover"), {5000, 5000, 5000});
            box(mover, c.moverSize);
            body(mover, Body::Kinematic);
        });
        w.ticks(1);
        w.at("Mover").setPosition(c.onto);
        w.ticks(3);
        EXPECT_EQ(w.take("Zone"), (Seen{"enter Mover", "stay Mover", "stay Mover", "stay Mover"}));
        w.at("Mover").setPosition({5000, 5000, 5000});
        w.ticks(2);
        EXPECT_EQ(w.take("Zone"), Seen{"exit Mover"});
    }
}

TEST(PhysicsReports, AColliderWalkingInSmallStepsIsFoundWhereItIsAndNowhereElse) {
    // A mover that steps a little at a time keeps most of its cells from tick to tick: it
    // must still be found wherever it now is, and be gone from where it was, also once it is
    // destroyed and a second mover walks the same way. Zones sit across cell borders on every
    // axis; the walk goes up and down a slope so that it crosses borders on all three. The
    // zones stir a hair on every tick, so that they too look for the mover in their cells.
    // The last one is off the way and never met.
    const Vec3 zones[] = {{1.95f, -0.45f, 0.62f}, {4.05f, 0.75f, 1.95f}, {6, 2.02f, 2.9f}, {8, 0.6f, 4}, {5, -1, 0}};
    const bool onTheWay[] = {true, true, true, true, false};
    const Vec3 zoneSize{0.6f, 0.6f, 0.6f}, moverSize{0.7f, 0.7f, 0.7f};
    World w([&](rs::Scene& s) {
        for (int i = 0; i < 5; ++i) {
            auto& zone = place(s.addRoot("Zone" + std::to_string(i)), zones[i]);
            box(zone, zoneSize, true);
            probe(zone);
        }
        for (const char* name : {"First", "Second"}) {
            auto& mover = place(s.addRoot(name), {-50, 0, 0});
            box(mover, moverSize);
            body(mover, Body::Kinematic);
        }
    });
    auto overlaps = [&](Vec3 at, int zone) {
        const Vec3 d = glm::abs(at - zones[zone]), reach = (zoneSize + moverSize) / 2.0f;
        return d.x < reach.x && d.y < reach.y && d.z < reach.z;
    };
    for (const char* name : {"First", "Second"}) {
        SCOPED_TRACE(name);
        bool inside[5] = {}, met[5] = {};
        for (int step = 0; step <= 120; ++step) {
            const float t = step * 0.1f;
            // Along x, up and down in y, across in z; no point lands within a hair of an edge.
            const Vec3 at{t - 0.013f, 2 - std::abs(t - 6) * 0.66f, t * 0.55f - 0.37f};
            w.at(name).setPosition(at);
            const Vec3 stir{0, step % 2 ? 1e-4f : 0.0f, 0};
            for (int i = 0; i < 5; ++i) w.at("Zone" + std::to_string(i)).setPosition(zones[i] + stir);
            w.ticks(1);
            for (int i = 0; i < 5; ++i) {
                const Seen seen = w.take("Zone" + std::to_string(i));
                const bool now = overlaps(at - stir, i);
                Seen expected;
                if (now && !inside[i]) expected = {std::string("enter ") + name, std::string("stay ") + name};
                else if (now) expected = {std::string("stay ") + name};
                else if (inside[i]) expected = {std::string("exit ") + name};
                EXPECT_EQ(seen, expected) << "zone " << i << " at step " << step;
                inside[i] = now;
                met[i] = met[i] || now;
            }
        }
        for (int i = 0; i < 5; ++i) EXPECT_EQ(met[i], onTheWay[i]) << "zone " << i;
        w.at(name).destroy();
        w.ticks(1);
        for (int i = 0; i < 5; ++i) w.take("Zone" + std::to_string(i));
    }
}

TEST(PhysicsReports, AColliderGoingBackAndForthOverCellEdgesIsFoundWhereItIs) {
    // A mover swings to and fro across the 2-unit cell borders at x = 2, y = 0 and z = 2 (as a
    // shuttle or a rocking vehicle does), turning back at different places each time; zones
    // on both sides of the borders, one of them moving too, report exactly while they overlap.
    const Vec3 zones[] = {{1.2f, -0.5f, 1.4f}, {2.9f, 0.6f, 2.6f}, {2.3f, -0.4f, 1.2f}};
    const Vec3 zoneSize{0.5f, 0.5f, 0.5f}, moverSize{0.6f, 0.6f, 0.6f};
    World w([&](rs::Scene& s) {
        for (int i = 0; i < 3; ++i) {
            auto& zone = place(s.addRoot("Zone" + std::to_string(i)), zones[i]);
            box(zone, zoneSize, true);
            probe(zone);
        }
        auto& mover = place(s.addRoot("Mover"), {2, 0, 2});
        box(mover, moverSize);
        body(mover, Body::Kinematic);
    });
    bool inside[3] = {};
    int enters = 0;
    for (int step = 0; step < 200; ++step) {
        const float t = static_cast<float>(step);
        const Vec3 at = Vec3(2, 0, 2) + Vec3(1.1f * std::sin(t * 0.31f), 0.8f * std::sin(t * 0.23f + 1),
                                             1.0f * std::sin(t * 0.17f + 2));
        w.at("Mover").setPosition(at);
        const Vec3 drift{0.3f * std::sin(t * 0.05f), 0, 0};  // the last zone wanders as well
        w.at("Zone2").setPosition(zones[2] + drift);
        w.ticks(1);
        for (int i = 0; i < 3; ++i) {
            const Vec3 where = zones[i] + (i == 2 ? drift : Vec3(0));
            const Vec3 d = glm::abs(at - where), reach = (zoneSize + moverSize) / 2.0f;
            const bool now = d.x < reach.x && d.y < reach.y && d.z < reach.z;
            Seen expected;
            if (now && !inside[i]) expected = {"enter Mover", "stay Mover"};
            else if (now) expected = {"stay Mover"};
            else if (inside[i]) expected = {"exit Mover"};
            EXPECT_EQ(w.take("Zone" + std::to_string(i)), expected) << "zone " << i << " at step " << step;
            enters += now && !inside[i];
            inside[i] = now;
        }
    }
    EXPECT_GE(enters, 6);  // the swings meet the zones again and again
}

TEST(PhysicsReports, TwoCollidersMovingTogetherReportOncePerTick) {
    // Both sides of the pair moved: the pair is tried once, not once from each side.
    World w([](rs::Scene& s) {
        auto& zone = s.addRoot("Zone");
        box(zone, {2, 2, 2}, true);
        body(zone, Body::Kinematic);
        probe(zone);
        auto& mover = s.addRoot("Mover");
        box(mover, {1, 1, 1});
        body(mover, Body::Kinematic);
    });
    w.ticks(1);
    EXPECT_EQ(w.take("Zone"), (Seen{"enter Mover", "stay Mover"}));
    for (int i = 1; i <= 3; ++i) {
        w.at("Zone").setPosition({3.0f * i, 0, 0});
        w.at("Mover").setPosition({3.0f * i, 0.5f, 0});
        w.ticks(1);
    }
    EXPECT_EQ(w.take("Zone"), (Seen{"stay Mover", "stay Mover", "stay Mover"}));
}

TEST(PhysicsReports, APairIsFoundWhateverElseTheTickBringsAndWhicheverSideEnteredFirst) {
    // A tick that simulates nothing looks for the pairs of each moved collider as it works
    // the colliders out, in the order they entered; what comes with the tick changes which
    // colliders it looks at: every one after a field is written (the standing zone too, which
    // did not move), those a raycast worked out before the tick, or a body let go in the tick
    // (the step simulates after all). The mover goes onto the zone, holds, and goes away.
    enum class Also { Nothing, AFieldWritten, ARaycastBefore, ABodyLetGo };
    struct Case {
        const char* what;
        bool zoneFirst;
        Also also;
    };
    const Case cases[] = {
        {"zone first", true, Also::Nothing},
        {"mover first", false, Also::Nothing},
        {"zone first, a field written", true, Also::AFieldWritten},
        {"mover first, a field written", false, Also::AFieldWritten},
        {"zone first, a raycast before", true, Also::ARaycastBefore},
        {"mover first, a raycast before", false, Also::ARaycastBefore},
        {"zone first, a body let go", true, Also::ABodyLetGo},
        {"mover first, a body let go", false, Also::ABodyLetGo},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World w([&](rs::Scene& s) {
            auto addZone = [&] {
                auto& zone = place(s.addRoot("Zone"), {3, 1, 2});
                box(zone, {1, 1, 1}, true);
                probe(zone);
            };
            if (c.zoneFirst) addZone();
            auto& mover = place(s.addRoot("Mover"), {50, 1, 2});
            box(mover, {0.5f, 0.5f, 0.5f});
            body(mover, Body::Kinematic);
            if (!c.zoneFirst) addZone();
            auto& post = place(s.addRoot("Post"), {-60, 0, 0});
            box(post, {1, 1, 1});
            for (int i = 0; i < 3; ++i) {
                auto& crate = place(s.addRoot("Crate" + std::to_string(i)), {-90, 5.0f * i, 40});
                box(crate, {1, 1, 1});
                body(crate, Body::Kinematic);
            }
        });
        w.ticks(1);
        int tick = 0;
        auto tickWith = [&](Vec3 moverAt) {
            w.at("Mover").setPosition(moverAt);
            if (c.also == Also::AFieldWritten) w.at("Post").getComponent<rs::BoxCollider>()->center = Vec3(0);
            if (c.also == Also::ARaycastBefore) w.app.scene().physics().raycast({0, 40, 0}, {0, -1, 0}, 100);
            if (c.also == Also::ABodyLetGo)
                w.at("Crate" + std::to_string(tick)).getComponent<rs::RigidBody>()->isKinematic = false;
            ++tick;
            w.ticks(1);
        };
        tickWith({3.2f, 1, 2});
        EXPECT_EQ(w.take("Zone"), (Seen{"enter Mover", "stay Mover"}));
        tickWith({3.2f, 1, 2});
        EXPECT_EQ(w.take("Zone"), Seen{"stay Mover"});
        tickWith({50, 1, 2});
        EXPECT_EQ(w.take("Zone"), Seen{"exit Mover"});
    }
}

TEST(PhysicsReports, ABodyLetGoJustAboveAZoneIsFoundInItOnTheTickItFallsIn) {
    // Nothing was simulated until the crate is let go, in the tick itself: that tick's step
    // simulates after all and moves the crate into the zone, 2 mm below where it hung.
    World w([](rs::Scene& s) {
        auto& zone = s.addRoot("Zone");
        box(zone, {1, 1, 1}, true);
        probe(zone);
        auto& crate = place(s.addRoot("Crate"), {0, 1.002f, 0});
        box(crate, {1, 1, 1});
        body(crate, Body::Kinematic);
    });
    w.ticks(2);
    EXPECT_EQ(w.take("Zone"), Seen{});
    w.at("Crate").getComponent<rs::RigidBody>()->isKinematic = false;
    w.ticks(1);
    EXPECT_EQ(w.take("Zone"), (Seen{"enter Crate", "stay Crate"}));
}

TEST(PhysicsReports, AStandingTriggerThatGrowsOrShrinksIsSeenAtTheNextTick) {
    // Nothing moves: only the zone's size, written by a script, changes.
    World w([](rs::Scene& s) {
        auto& zone = s.addRoot("Zone");
        box(zone, {1, 1, 1}, true);
        probe(zone);
        auto& post = place(s.addRoot("Post"), {3, 0, 0});
        box(post, {1, 1, 1});
        body(post, Body::Kinematic);
    });
    w.ticks(2);
    EXPECT_EQ(w.take("Zone"), Seen{});
    w.at("Zone").getComponent<rs::BoxCollider>()->size = {6, 1, 1};
    w.ticks(1);
    EXPECT_EQ(w.take("Zone"), (Seen{"enter Post", "stay Post"}));
    w.at("Zone").getComponent<rs::BoxCollider>()->size = {1, 1, 1};
    w.ticks(1);
    EXPECT_EQ(w.take("Zone"), Seen{"exit Post"});
}

TEST(PhysicsReports, EveryShapeFieldWrittenOnAStandingColliderIsSeenAtTheNextTick) {
    // The world looks only at colliders whose objects moved, save after a write to a shape
    // field: each of them, written directly or by content at run time, must still be seen.
    struct NoPaths : rs::FieldContext {
        rs::GameObject* resolve(const std::string&) override { return nullptr; }
        const rs::Material* material(const std::string&) override { return nullptr; }
        void fault(const std::string& m) override { ADD_FAILURE() << m; }
    };
    struct Case {
        const char* name;
        void (*make)(rs::GameObject&);
        void (*write)(rs::GameObject&);
    };
    const std::vector<Case> cases = {
        {"centre", [](rs::GameObject& o) { box(o, {1, 1, 1}, true); },
         [](rs::GameObject& o) { o.getComponent<rs::BoxCollider>()->center = {3, 0, 0}; }},
        {"radius",
         [](rs::GameObject& o) {
             auto& c = o.addComponent<rs::SphereCollider>();
             c.isTrigger = true;
         },
         [](rs::GameObject& o) { o.getComponent<rs::SphereCollider>()->radius = 3; }},
        {"size set as content sets it",
         [](rs::GameObject& o) { box(o, {1, 1, 1}, true); },
         [](rs::GameObject& o) {
             auto& c = *o.getComponent<rs::BoxCollider>();
             NoPaths ctx;
             c.type().field("size")->set(c, nlohmann::json::array({7, 1, 1}), ctx);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w([&](rs::Scene& s) {
            auto& zone = s.addRoot("Zone");
            c.make(zone);
            probe(zone);
            auto& post = place(s.addRoot("Post"), {3, 0, 0});
            box(post, {1, 1, 1});
            body(post, Body::Kinematic);
        });
        w.ticks(2);
        EXPECT_EQ(w.take("Zone"), Seen{});
        c.write(w.at("Zone"));
        w.ticks(1);
        EXPECT_EQ(w.take("Zone"), (Seen{"enter Post", "stay Post"}));
    }

    // A switch between trigger and solid shows in what a ray meets.
    World w([](rs::Scene& s) { box(s.addRoot("Wall"), {2, 2, 2}); });
    w.ticks(1);
    auto& physics = w.app.scene().physics();
    auto& wall = *w.at("Wall").getComponent<rs::BoxCollider>();
    EXPECT_EQ(physics.raycast({0, 10, 0}, {0, -1, 0}, 100), &wall);
    wall.isTrigger = true;
    w.ticks(1);
    EXPECT_EQ(physics.raycast({0, 10, 0}, {0, -1, 0}, 100), nullptr);
    wall.isTrigger = false;
    EXPECT_EQ(physics.raycast({0, 10, 0}, {0, -1, 0}, 100), &wall);
}

TEST(PhysicsReports, AColliderIsSeenWhereverItsObjectOrAParentPutsIt) {
    // A zone two levels down (at 1.5, 0, 1.5), a long post along Z at x = 3 with a body:
    // every way of moving the zone onto it.
    struct Case {
        const char* name;
        void (*move)(World&);
    };
    const std::vector<Case> cases = {
        {"object moved", [](World& w) { w.at("Site/Arm/Zone").setPosition({3, 0, 0}); }},
        {"parent turned", [](World& w) { w.at("Site/Arm").setLocalEulerAngles({0, 90, 0}); }},
        {"grandparent moved", [](World& w) { w.at("Site").setPosition({1.5f, 0, 0}); }},
        {"grandparent scaled", [](World& w) { w.at("Site").setLocalScale({2, 1, 1}); }},
        {"moved away, read, then moved there",
         [](World& w) {
             w.at("Site/Arm/Zone").setPosition({20, 0, 0});
             EXPECT_EQ(w.at("Site/Arm/Zone").position(), Vec3(20, 0, 0));
             w.at("Site/Arm/Zone").setPosition({3, 0, 0});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w([](rs::Scene& s) {
            auto& arm = place(s.addRoot("Site").addChild("Arm"), {1.5f, 0, 0});
            auto& zone = place(arm.addChild("Zone"), {0, 0, 1.5f});
            box(zone, {1, 1, 1}, true);
            probe(zone);
            auto& post = place(s.addRoot("Post"), {3, 0, 0});
            box(post, {1, 1, 8});
            body(post, Body::Kinematic);
        });
        w.ticks(2);
        EXPECT_EQ(w.take("Site/Arm/Zone"), Seen{});
        c.move(w);
        w.ticks(1);
        EXPECT_EQ(w.take("Site/Arm/Zone"), (Seen{"enter Post", "stay Post"}));
    }
}

TEST(PhysicsReports, TheCollidersLeftOnAnObjectFollowItWhenOthersOnItGo) {
    // Three trigger boxes on one zone; one goes (before or after the zone moves in the same
    // frame), then the zone moves onto a post: the two left report, each once.
    struct Case {
        const char* name;
        int gone;
        bool afterMove;
    };
    const std::vector<Case> cases = {
        {"first", 0, false}, {"middle", 1, false}, {"last", 2, false}, {"first, after the move", 0, true},
        {"last, after the move", 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w([](rs::Scene& s) {
            auto& zone = s.addRoot("Zone");
            for (int i = 0; i < 3; ++i) box(zone, {1, 1, 1}, true);
            auto& post = place(s.addRoot("Post"), {6, 0, 0});
            box(post, {1, 1, 1});
            body(post, Body::Kinematic);
            probe(post);
        });
        w.ticks(1);
        auto leave = [&] {
            int k = 0;
            for (auto& comp : w.at("Zone").components())
                if (auto* b = dynamic_cast<rs::BoxCollider*>(comp.get()); b && k++ == c.gone) b->setEnabled(false);
        };
        if (!c.afterMove) leave();
        w.at("Zone").setPosition({6, 0, 0});
        if (c.afterMove) leave();
        w.ticks(1);
        EXPECT_EQ(w.take("Post"), (Seen{"enter Zone", "stay Zone", "enter Zone", "stay Zone"}));
    }

    // Moved and destroyed in one frame: nothing is reported, nothing of it is left to read.
    World w([](rs::Scene& s) {
        box(s.addRoot("Zone"), {1, 1, 1}, true);
        auto& post = place(s.addRoot("Post"), {6, 0, 0});
        box(post, {1, 1, 1});
        body(post, Body::Kinematic);
        probe(post);
    });
    w.ticks(1);
    w.at("Zone").setPosition({6, 0, 0});
    w.at("Zone").destroy();
    w.ticks(3);
    EXPECT_EQ(w.take("Post"), Seen{});
}

TEST(PhysicsReports, AListenerAddedToAnObjectThatHadNoneHearsTheNextReports) {
    // Reports pass over objects with nothing that hears them: adding a listener must end that.
    World w([](rs::Scene& s) {
        box(s.addRoot("Zone"), {2, 2, 2}, true);
        auto& mover = place(s.addRoot("Mover"), {5, 0, 0});
        box(mover, {1, 1, 1});
        body(mover, Body::Kinematic);
        place(mover.addChild("Bumper"), {0, 0, 0});
        box(*s.findPath("Mover/Bumper"), {1, 1, 1}, true);
    });
    w.ticks(1);
    probe(w.at("Zone"));
    probe(w.at("Mover"));  // the body's object, told of its child's reports too
    w.at("Mover").setPosition({0, 0, 0});
    w.ticks(1);
    EXPECT_EQ(w.take("Zone"), (Seen{"enter Mover", "stay Mover", "enter Bumper", "stay Bumper"}));
    EXPECT_EQ(w.take("Mover"), (Seen{"enter Zone", "stay Zone", "enter Zone", "stay Zone"}));
}

TEST(PhysicsReports, APairReportsOnlyWithARigidBodyOnOneSide) {
    struct Case {
        const char* name;
        Body a;
        bool aTrigger;
        Body b;
        bool bTrigger;
        bool sameBody;  // b is a child of a and moves with a's body
        Seen expected;  // what a hears on the first tick of overlap
    };
    const std::vector<Case> cases = {
        {"static trigger, static solid", Body::None, true, Body::None, false, false, {}},
        {"static solid, static solid", Body::None, false, Body::None, false, false, {}},
        {"static trigger, kinematic solid", Body::None, true, Body::Kinematic, false, false, {"enter B", "stay B"}},
        {"static trigger, dynamic solid", Body::None, true, Body::Floating, false, false, {"enter B", "stay B"}},
        {"kinematic trigger, static solid", Body::Kinematic, true, Body::None, false, false, {"enter B", "stay B"}},
        {"two triggers, one kinematic", Body::None, true, Body::Kinematic, true, false, {"enter B", "stay B"}},
        {"static solid, kinematic solid", Body::None, false, Body::Kinematic, false, false, {"hit B"}},
        {"static solid, dynamic solid", Body::None, false, Body::Floating, false, false, {"hit B"}},
        {"kinematic solid, kinematic solid", Body::Kinematic, false, Body::Kinematic, false, false, {"hit B"}},
        {"two colliders of one body", Body::Kinematic, true, Body::None, false, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w([&](rs::Scene& s) {
            auto& a = s.addRoot("A");
            box(a, {2, 2, 2}, c.aTrigger);
            body(a, c.a);
            probe(a);
            auto& b = place(c.sameBody ? a.addChild("B") : s.addRoot("B"), {0, 1.2f, 0});
            box(b, {1, 1, 1}, c.bTrigger);
            body(b, c.b);
        });
        w.ticks(1);
        EXPECT_EQ(w.take("A"), c.expected);
        w.ticks(2);
        // Collisions report once; triggers go on staying.
        for (const std::string& line : w.take("A")) EXPECT_EQ(line, "stay B");
    }
}

TEST(PhysicsReports, AChildColliderReportsToItsBodysObjectAndMovesWithIt) {
    World w([](rs::Scene& s) {
        auto& truck = s.addRoot("Truck");
        body(truck, Body::Floating);
        probe(truck);
        auto& bumper = place(truck.addChild("Bumper"), {0, 0, 2});
        box(bumper, {1, 1, 1}, true);
        probe(bumper);
        auto& cone = place(s.addRoot("Cone"), {0, 0, 7});
        box(cone, {1, 1, 1});
        probe(cone);
    });
    w.at("Truck").getComponent<rs::RigidBody>()->setVelocity({0, 0, 5});
    w.ticks(30);  // 0.6 s at 5 m/s: the bumper reaches the cone at about 0.8 s
    EXPECT_EQ(w.take("Truck"), Seen{});
    w.ticks(20);
    EXPECT_NEAR(w.at("Truck").position().z, 5.0f, 0.05f);
    EXPECT_NEAR(w.at("Truck/Bumper").position().z, 7.0f, 0.05f);
    const Seen truck = w.take("Truck");
    ASSERT_GE(truck.size(), 2u);
    EXPECT_EQ(truck[0], "enter Cone");
    EXPECT_EQ(w.take("Truck/Bumper")[0], "enter Cone");
    EXPECT_EQ(w.take("Cone")[0], "enter Bumper");
}

TEST(PhysicsReports, ASwitchedOffOrHiddenColliderReportsNothingMoreAndNoLeave) {
    struct Case {
        const char* name;
        void (*off)(World&);
        void (*on)(World&);
    };
    const std::vector<Case> cases = {
        {"mover's collider switched off",
         [](World& w) { w.at("Mover").getComponent<rs::BoxCollider>()->setEnabled(false); },
         [](World& w) { w.at("Mover").getComponent<rs::BoxCollider>()->setEnabled(true); }},
        {"zone's collider switched off",
         [](World& w) { w.at("Site/Zone").getComponent<rs::BoxCollider>()->setEnabled(false); },
         [](World& w) { w.at("Site/Zone").getComponent<rs::BoxCollider>()->setEnabled(true); }},
        {"mover hidden", [](World& w) { w.at("Mover").setActive(false); },
         [](World& w) { w.at("Mover").setActive(true); }},
        {"zone's parent hidden", [](World& w) { w.at("Site").setActive(false); },
         [](World& w) { w.at("Site").setActive(true); }},
        {"mover's rigid body switched off",
         [](World& w) { w.at("Mover").getComponent<rs::RigidBody>()->setEnabled(false); },
         [](World& w) { w.at("Mover").getComponent<rs::RigidBody>()->setEnabled(true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w([](rs::Scene& s) {
            auto& zone = s.addRoot("Site").addChild("Zone");
            box(zone, {2, 2, 2}, true);
            probe(zone);
            auto& mover = s.addRoot("Mover");
            box(mover, {1, 1, 1});
            body(mover, Body::Kinematic);
            probe(mover);
        });
        w.ticks(2);
        w.take("Mover");
        w.take("Site/Zone");
        c.off(w);
        w.ticks(3);
        EXPECT_EQ(w.take("Mover"), Seen{});
        EXPECT_EQ(w.take("Site/Zone"), Seen{});
        c.on(w);
        w.ticks(1);
        EXPECT_EQ(w.take("Mover"), (Seen{"enter Zone", "stay Zone"}));
    }
}

TEST(PhysicsReports, ADestroyedObjectReportsNoLeave) {
    World w([](rs::Scene& s) {
        auto& zone = s.addRoot("Zone");
        box(zone, {2, 2, 2}, true);
        probe(zone);
        auto& mover = s.addRoot("Mover");
        box(mover, {1, 1, 1});
        body(mover, Body::Kinematic);
    });
    w.ticks(2);
    w.take("Zone");
    w.at("Mover").destroy();
    w.ticks(3);
    EXPECT_EQ(w.take("Zone"), Seen{});
    EXPECT_EQ(w.app.scene().findPath("Mover"), nullptr);
}

TEST(PhysicsReports, TakingOutCollidersInTheMiddleKeepsTheOthersReports) {
    // Five movers side by side in one zone; the second and the fourth go. The rest keep
    // their stays, leaves and enters, in the order they entered.
    struct Case {
        const char* name;
        void (*out)(rs::GameObject&);
        void (*back)(rs::GameObject&);  // null: it cannot come back
    };
    const std::vector<Case> cases = {
        {"collider switched off", [](rs::GameObject& o) { o.getComponent<rs::BoxCollider>()->setEnabled(false); },
         [](rs::GameObject& o) { o.getComponent<rs::BoxCollider>()->setEnabled(true); }},
        {"rigid body switched off", [](rs::GameObject& o) { o.getComponent<rs::RigidBody>()->setEnabled(false); },
         [](rs::GameObject& o) { o.getComponent<rs::RigidBody>()->setEnabled(true); }},
        {"object hidden", [](rs::GameObject& o) { o.setActive(false); },
         [](rs::GameObject& o) { o.setActive(true); }},
        {"object destroyed", [](rs::GameObject& o) { o.destroy(); }, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w([](rs::Scene& s) {
            auto& zone = s.addRoot("Zone");
            box(zone, {6, 2, 2}, true);
            probe(zone);
            float x = -2;
            for (const char* name : {"A", "B", "C", "D", "E"}) {
                auto& mover = place(s.addRoot(name), {x++, 0, 0});
                box(mover, {0.5f, 0.5f, 0.5f});
                body(mover, Body::Kinematic);
            }
        });
        w.ticks(1);
        EXPECT_EQ(w.take("Zone"), (Seen{"enter A", "stay A", "enter B", "stay B", "enter C", "stay C", "enter D",
                                        "stay D", "enter E", "stay E"}));
        c.out(w.at("B"));
        c.out(w.at("D"));
        w.ticks(1);
        EXPECT_EQ(w.take("Zone"), (Seen{"stay A", "stay C", "stay E"}));
        w.at("C").setPosition({0, 10, 0});
        w.ticks(1);
        EXPECT_EQ(w.take("Zone"), (Seen{"exit C", "stay A", "stay E"}));
        w.at("C").setPosition({0, 0, 0});
        w.ticks(1);
        EXPECT_EQ(w.take("Zone"), (Seen{"stay A", "enter C", "stay C", "stay E"}));
        if (!c.back) continue;
        // Taken out and back within one frame, the fourth enters again in its old place.
        c.back(w.at("D"));
        w.ticks(1);
        w.take("Zone");
        c.out(w.at("C"));
        c.out(w.at("D"));
        c.back(w.at("D"));
        w.ticks(1);
        EXPECT_EQ(w.take("Zone"), (Seen{"stay A", "enter D", "stay D", "stay E"}));
    }
}

TEST(PhysicsReports, ACrowdedCellKeepsEveryColliderItHoldsAsSomeGoAndCome) {
    // A zone and seven movers in one 2-unit cell, more than a cell keeps on its own line: the
    // cell loses movers from its first places and from its middle, one leaves and comes back,
    // and every one left is still found there. The zone stirs a hair on every tick, so that it
    // looks for the movers in the cell each time.
    World w([](rs::Scene& s) {
        auto& zone = place(s.addRoot("Zone"), {1, 1, 1});
        box(zone, {1.5f, 1.5f, 1.5f}, true);
        probe(zone);
        for (int i = 0; i < 7; ++i) {
            auto& mover = place(s.addRoot("M" + std::to_string(i)), {0.5f + 0.15f * i, 1, 1});
            box(mover, {0.2f, 0.2f, 0.2f});
            body(mover, Body::Kinematic);
        }
    });
    int tick = 0;
    auto stir = [&] {
        w.at("Zone").setPosition({1, 1 + (++tick % 2 ? 1e-4f : 0.0f), 1});
        w.ticks(1);
    };
    auto stays = [](std::initializer_list<int> movers) {
        Seen s;
        for (int i : movers) s.push_back("stay M" + std::to_string(i));
        return s;
    };
    stir();
    EXPECT_EQ(w.take("Zone").size(), 14u);
    w.at("M1").destroy();
    stir();
    EXPECT_EQ(w.take("Zone"), stays({0, 2, 3, 4, 5, 6}));
    w.at("M4").destroy();
    stir();
    EXPECT_EQ(w.take("Zone"), stays({0, 2, 3, 5, 6}));
    w.at("M0").setPosition({9, 1, 1});
    stir();
    EXPECT_EQ(w.take("Zone"), (Seen{"exit M0", "stay M2", "stay M3", "stay M5", "stay M6"}));
    w.at("M0").setPosition({0.5f, 1, 1});
    w.at("M2").destroy();
    stir();
    EXPECT_EQ(w.take("Zone"), (Seen{"enter M0", "stay M0", "stay M3", "stay M5", "stay M6"}));
    stir();
    EXPECT_EQ(w.take("Zone"), stays({0, 3, 5, 6}));
}

TEST(PhysicsReports, LeavesComeFirstThenTheOtherReportsInTheOrderCollidersEntered) {
    World w([](rs::Scene& s) {
        for (const char* name : {"A", "B", "C"}) box(s.addRoot(name), {1, 1, 1}, true);
        place(*s.findPath("B"), {10, 0, 0});
        place(*s.findPath("C"), {10, 0.2f, 0});
        auto& mover = s.addRoot("Mover");
        box(mover, {0.5f, 0.5f, 0.5f});
        body(mover, Body::Kinematic);
        probe(mover);
    });
    w.ticks(1);
    EXPECT_EQ(w.take("Mover"), (Seen{"enter A", "stay A"}));
    w.at("Mover").setPosition({10, 0, 0});  // out of A, into B and C in one tick
    w.ticks(1);
    EXPECT_EQ(w.take("Mover"), (Seen{"exit A", "enter B", "stay B", "enter C", "stay C"}));
    // Switching B off and on again keeps its place in the order.
    w.at("B").getComponent<rs::BoxCollider>()->setEnabled(false);
    w.ticks(1);
    w.take("Mover");
    w.at("B").getComponent<rs::BoxCollider>()->setEnabled(true);
    w.ticks(1);
    EXPECT_EQ(w.take("Mover"), (Seen{"enter B", "stay B", "stay C"}));
}

TEST(PhysicsReports, TwoRunsOfOneSceneReportAndMoveTheSame) {
    // A pile of boxes tumbling through a trigger: every report, in order, and every pose.
    auto once = [] {
        World w([](rs::Scene& s) {
            ground(s);
            auto& zone = place(s.addRoot("Zone"), {0, 1, 0});
            box(zone, {3, 2, 3}, true);
            probe(zone);
            for (int i = 0; i < 6; ++i) {
                auto& b = place(s.addRoot("Box" + std::to_string(i)),
                                {0.3f * static_cast<float>(i % 3), 2.0f + 1.1f * static_cast<float>(i),
                                 0.2f * static_cast<float>(i % 2)});
                b.setLocalEulerAngles({0, 15.0f * static_cast<float>(i), 10});
                box(b, {1, 1, 1});
                body(b, Body::Dynamic);
            }
        });
        std::vector<std::string> log;
        for (int t = 0; t < 150; ++t) {
            w.ticks(1);
            for (const std::string& line : w.take("Zone")) log.push_back(std::to_string(t) + " " + line);
        }
        for (int i = 0; i < 6; ++i) {
            const Vec3 p = w.at("Box" + std::to_string(i)).position();
            char buf[96];
            std::snprintf(buf, sizeof buf, "Box%d %.6f %.6f %.6f", i, p.x, p.y, p.z);
            log.push_back(buf);
        }
        return log;
    };
    const std::vector<std::string> first = once();
    EXPECT_GT(first.size(), 100u);
    EXPECT_EQ(once(), first);
}

TEST(PhysicsBodies, ABodyFallsOntoAStaticBoxRestsAndCollidesOnce) {
    struct Case {
        const char* name;
        void (*shape)(rs::GameObject&);
        float restY;
    };
    const std::vector<Case> cases = {
        {"box",
         [](rs::GameObject& o) {
             box(o, {1, 1, 1});
         },
         0.5f},
        {"sphere", [](rs::GameObject& o) { o.addComponent<rs::SphereCollider>().radius = 0.5f; }, 0.5f},
        {"box mesh", [](rs::GameObject& o) { o.addComponent<rs::MeshCollider>().mesh = "box"; }, 0.5f},
        {"box on a scaled object",
         [](rs::GameObject& o) {
             o.setLocalScale({2, 2, 2});
             box(o, {0.5f, 0.5f, 0.5f});
         },
         0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w([&](rs::Scene& s) {
            ground(s);
            probe(*s.findPath("Ground"));
            auto& rock = place(s.addRoot("Rock"), {0, 3, 0});
            c.shape(rock);
            body(rock, Body::Dynamic);
            probe(rock);
        });
        w.app.run(3);
        EXPECT_NEAR(w.at("Rock").position().y, c.restY, 0.03f);
        EXPECT_NEAR(w.at("Rock").position().x, 0, 0.01f);
        EXPECT_LT(glm::length(w.at("Rock").getComponent<rs::RigidBody>()->velocity()), 0.05f);
        EXPECT_EQ(w.take("Rock"), Seen{"hit Ground"});
        EXPECT_EQ(w.take("Ground"), Seen{"hit Rock"});
    }
}

TEST(PhysicsBodies, ARigidBodyAddedAtRunTimeFallsAndASecondOneChangesNothing) {
    World w([](rs::Scene& s) {
        ground(s);
        box(place(s.addRoot("Rock"), {0, 5, 0}), {1, 1, 1});
    });
    w.ticks(25);
    EXPECT_FLOAT_EQ(w.at("Rock").position().y, 5);

    rs::Component* first = w.at("Rock").addComponent("RigidBody");
    ASSERT_NE(first, nullptr);
    w.app.run(0.5);
    const float y = w.at("Rock").position().y;
    EXPECT_LT(y, 4.0f);

    // A second body on the same object stays inert and speaks for the first.
    auto* second = static_cast<rs::RigidBody*>(w.at("Rock").addComponent("RigidBody"));
    EXPECT_EQ(w.at("Rock").getComponent<rs::RigidBody>(), first);
    EXPECT_EQ(second->velocity(), static_cast<rs::RigidBody*>(first)->velocity());
    w.app.run(3);
    EXPECT_NEAR(w.at("Rock").position().y, 0.5f, 0.03f);
}

TEST(PhysicsBodies, AKinematicBodyHoldsStillAndFallsFromRestWhenReleased) {
    struct Case {
        const char* name;
        void (*set)(rs::RigidBody&, bool);
    };
    const std::vector<Case> cases = {
        {"setKinematic", [](rs::RigidBody& b, bool k) { b.setKinematic(k); }},
        {"the field written directly", [](rs::RigidBody& b, bool k) { b.isKinematic = k; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w([](rs::Scene& s) {
            auto& rock = place(s.addRoot("Rock"), {0, 10, 0});
            box(rock, {1, 1, 1});
            body(rock, Body::Dynamic);
        });
        auto& rb = *w.at("Rock").getComponent<rs::RigidBody>();
        w.app.run(0.5);
        EXPECT_LT(rb.velocity().y, -4.0f);
        c.set(rb, true);
        w.ticks(1);
        const float held = w.at("Rock").position().y;
        w.app.run(1);
        EXPECT_FLOAT_EQ(w.at("Rock").position().y, held);
        EXPECT_EQ(rb.velocity(), Vec3(0));
        rb.setVelocity({0, 50, 0});  // a kinematic body ignores it
        c.set(rb, false);
        w.app.run(0.3);
        // From rest: half g t² is about 0.44 m (a kept velocity would have made it 1.5 m or more).
        EXPECT_NEAR(held - w.at("Rock").position().y, 0.44f, 0.08f);
    }
}

TEST(PhysicsBodies, GravityAndMassWrittenDirectlyTakeEffectAtTheNextTick) {
    World w([](rs::Scene& s) {
        box(place(s.addRoot("Rock"), {0, 50, 0}), {1, 1, 1});
        body(*s.findPath("Rock"), Body::Dynamic);
    });
    auto& rb = *w.at("Rock").getComponent<rs::RigidBody>();
    w.app.run(0.2);
    rb.useGravity = false;
    w.ticks(1);
    const float falling = rb.velocity().y;
    EXPECT_LT(falling, -1.5f);
    w.app.run(0.3);
    EXPECT_FLOAT_EQ(rb.velocity().y, falling);  // no gravity: it keeps its speed
    rb.mass = 4;
    w.ticks(1);
    rb.addImpulse({0, 0, 8});  // 8 / 4 kg
    w.ticks(1);
    EXPECT_NEAR(rb.velocity().z, 2.0f, 1e-3f);
    rb.useGravity = true;
    w.app.run(0.2);
    EXPECT_LT(rb.velocity().y, falling - 1.5f);
}

TEST(PhysicsBodies, ScriptsMoveKinematicBodiesAndStaticCollidersAndBodiesFollow) {
    World w([](rs::Scene& s) {
        box(place(s.addRoot("Platform"), {0, -0.5f, 0}), {4, 1, 4});
        auto& crate = place(s.addRoot("Crate"), {0, 0.5f, 0});
        box(crate, {1, 1, 1});
        body(crate, Body::Dynamic);
        auto& zone = place(s.addRoot("Zone"), {20, 0, 0});
        box(zone, {2, 2, 2}, true);
        auto& lift = place(s.addRoot("Lift"), {20, 5, 20});
        box(lift, {1, 1, 1});
        body(lift, Body::Kinematic);
        probe(lift);
    });
    w.app.run(0.5);
    EXPECT_NEAR(w.at("Crate").position().y, 0.5f, 0.03f);

    // A static trigger moved onto a kinematic body.
    w.at("Zone").setPosition({20, 5, 20});
    w.ticks(1);
    EXPECT_EQ(w.take("Lift"), (Seen{"enter Zone", "stay Zone"}));

    // The platform moved away from under the crate: the crate falls.
    w.at("Platform").setPosition({100, -0.5f, 0});
    w.app.run(1);
    EXPECT_LT(w.at("Crate").position().y, -2.0f);
}

TEST(PhysicsBodies, AKinematicBodysVelocityFollowsItsMovesWhetherOrNotAnythingIsSimulated) {
    // With no dynamic body the world has nothing to simulate and keeps kinematic bodies to
    // itself; a dynamic body far away makes every tick a full one. Both read the same.
    for (const bool simulating : {false, true}) {
        SCOPED_TRACE(simulating ? "a dynamic body far away" : "nothing to simulate");
        World w([simulating](rs::Scene& s) {
            auto& cart = place(s.addRoot("Cart"), {0, 5, 0});
            box(cart, {1, 1, 1});
            body(cart, Body::Kinematic);
            if (simulating) body(place(s.addRoot("Far"), {500, 0, 500}), Body::Floating);
        });
        rs::GameObject& cart = w.at("Cart");
        auto& rb = *cart.getComponent<rs::RigidBody>();
        for (int i = 0; i < 3; ++i) {
            cart.setPosition(cart.position() + Vec3(0.1f, 0, -0.04f));
            cart.rotate({0, 10, 0});  // a turn changes nothing of the speed along the way
            w.ticks(1);
            EXPECT_NEAR(rb.velocity().x, 5, 1e-3f);
            EXPECT_NEAR(rb.velocity().z, -2, 1e-3f);
        }
        w.ticks(1);
        EXPECT_EQ(rb.velocity(), Vec3(0));
    }
}

TEST(PhysicsBodies, AKinematicBodyTurnedWhileNothingWasSimulatedTellsBulletHowFastItTurned) {
    // While the world has nothing to simulate, a kinematic body's moves wait in the world's
    // own record; a controller asking for Bullet's body gets it as it moved in the last tick,
    // the turn included, whether it turned in the ticks before or held its heading.
    World w([](rs::Scene& s) {
        auto& cart = place(s.addRoot("Cart"), {0, 5, 0});
        box(cart, {1, 1, 1});
        body(cart, Body::Kinematic);
    });
    w.ticks(1);
    rs::GameObject& cart = w.at("Cart");
    auto& rb = *cart.getComponent<rs::RigidBody>();
    const float turns[] = {6, 6, 0, 0, 6, 12, 0, -6};  // degrees a tick about Y
    for (int i = 0; i < 8; ++i) {
        cart.setPosition(cart.position() + Vec3(0.1f, 0, 0));
        cart.rotate({0, turns[i], 0});
        w.ticks(1);
        const btRigidBody* bullet = w.app.scene().physics().bulletBody(rb);
        EXPECT_NEAR(bullet->getAngularVelocity().y(), glm::radians(turns[i]) / 0.02f, 1e-2f) << "tick " << i;
        EXPECT_NEAR(bullet->getLinearVelocity().x(), 5, 1e-3f) << "tick " << i;
    }
}

TEST(PhysicsBodies, AKinematicBodyMovedWhileNothingWasSimulatedIsWhereItIsWhenSomethingFalls) {
    // The paddle goes from far away to under the drop point while the world has nothing to
    // simulate; then the world starts simulating and a crate falls onto the paddle, not
    // through it to the ground.
    struct Case {
        const char* name;
        bool dropLater;  // the crate is added afterwards, or it hangs kinematic and is let go
        bool releaseInTheSameTick;
    };
    const std::vector<Case> cases = {
        {"a dynamic body added", true, false},
        {"a kinematic body let go after the move", false, false},
        {"a kinematic body let go in the tick of the move", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w([&c](rs::Scene& s) {
            ground(s);
            auto& paddle = place(s.addRoot("Paddle"), {20, 1, 20});
            box(paddle, {3, 0.2f, 3});
            body(paddle, Body::Kinematic);
            if (!c.dropLater) {
                auto& crate = place(s.addRoot("Crate"), {0, 3, 0});
                box(crate, {1, 1, 1});
                body(crate, Body::Kinematic);
            }
        });
        w.ticks(2);
        rs::GameObject& paddle = w.at("Paddle");
        for (int i = 0; i < 20; ++i) {
            paddle.setPosition(paddle.position() - Vec3(1, 0, 1));
            if (i == 19 && c.releaseInTheSameTick) w.at("Crate").getComponent<rs::RigidBody>()->isKinematic = false;
            w.ticks(1);
        }
        if (c.dropLater) {
            auto& crate = place(w.app.scene().addRoot("Crate"), {0, 3, 0});
            box(crate, {1, 1, 1});
            body(crate, Body::Dynamic);
        } else if (!c.releaseInTheSameTick) {
            w.at("Crate").getComponent<rs::RigidBody>()->setKinematic(false);
        }
        w.app.run(1.5);
        EXPECT_NEAR(w.at("Crate").position().y, 1.6f, 0.05f);  // on the paddle's top at 1.1
    }
}

TEST(PhysicsQueries, RaycastHitsTheFirstSolidColliderAndSkipsTriggers) {
    World w([](rs::Scene& s) {
        ground(s);
        box(place(s.addRoot("Mist"), {0, 3, 0}), {2, 2, 2}, true);
        box(place(s.addRoot("Far"), {30, 0, 0}), {1, 1, 1});
    });
    auto& physics = w.app.scene().physics();
    float d = -1;
    EXPECT_EQ(physics.raycast({0, 10, 0}, {0, -2, 0}, 100, &d), w.at("Ground").getComponent<rs::BoxCollider>());
    EXPECT_NEAR(d, 10, 1e-3f);
    EXPECT_EQ(physics.raycast({0, 10, 0}, {0, -1, 0}, 5), nullptr);  // too short
    EXPECT_EQ(physics.raycast({0, 10, 0}, {0, 0, 0}, 100), nullptr);

    // Moved this frame, seen at once; hidden, not seen.
    w.at("Far").setPosition({0, 5, 0});
    EXPECT_EQ(physics.raycast({0, 10, 0}, {0, -1, 0}, 100, &d), w.at("Far").getComponent<rs::BoxCollider>());
    EXPECT_NEAR(d, 4.5f, 1e-3f);
    w.at("Far").setActive(false);
    w.at("Ground").setActive(false);
    EXPECT_EQ(physics.raycast({0, 10, 0}, {0, -1, 0}, 100), nullptr);
}

TEST(PhysicsQueries, ColliderShapesFitTheirSizeScaleAndCentre) {
    struct Case {
        const char* name;
        void (*make)(rs::GameObject&);
        Vec3 scale;
        Vec3 from;
        Vec3 dir;
        float distance;  // -1: no hit
    };
    const std::vector<Case> cases = {
        {"box scaled along x",
         [](rs::GameObject& o) {
             box(o, {1, 1, 1});
         },
         {2, 1, 1},
         {5, 0, 0},
         {-1, 0, 0},
         4},
        {"box with a centre",
         [](rs::GameObject& o) {
             box(o, {1, 1, 1}).center = {0, 1, 0};
         },
         {1, 1, 1},
         {0, 5, 0},
         {0, -1, 0},
         3.5f},
        {"sphere collider scaled",
         [](rs::GameObject& o) { o.addComponent<rs::SphereCollider>().radius = 0.5f; },
         {3, 3, 3},
         {0, 5, 0},
         {0, -1, 0},
         3.5f},
        {"mesh sphere misses the corner",
         [](rs::GameObject& o) {
             meshCollider(o, "sphere", {1, 1, 1});
         },
         {1, 1, 1},
         {0.4f, 5, 0.4f},
         {0, -1, 0},
         -1},
        {"mesh box hits the corner",
         [](rs::GameObject& o) {
             meshCollider(o, "box", {1, 1, 1});
         },
         {1, 1, 1},
         {0.4f, 5, 0.4f},
         {0, -1, 0},
         4.5f},
        {"cylinder side",
         [](rs::GameObject& o) {
             meshCollider(o, "cylinder", {1, 2, 1});
         },
         {1, 1, 1},
         {5, 0, 0},
         {-1, 0, 0},
         4.5f},
        {"cylinder top",
         [](rs::GameObject& o) {
             meshCollider(o, "cylinder", {1, 2, 1});
         },
         {1, 1, 1},
         {0, 5, 0},
         {0, -1, 0},
         4},
        {"capsule top",
         [](rs::GameObject& o) {
             meshCollider(o, "capsule", {1, 3, 1});
         },
         {1, 1, 1},
         {0, 5, 0},
         {0, -1, 0},
         3.5f},
        {"plane top is its surface",
         [](rs::GameObject& o) {
             meshCollider(o, "plane", {10, 1, 10});
         },
         {1, 1, 1},
         {0, 5, 0},
         {0, -1, 0},
         5},
        {"plane ends at its size",
         [](rs::GameObject& o) {
             meshCollider(o, "plane", {10, 1, 10});
         },
         {1, 1, 1},
         {0, 5, 6},
         {0, -1, 0},
         -1},
        {"mesh taken from the renderer",
         [](rs::GameObject& o) {
             o.addComponent<rs::MeshRenderer>().mesh = "sphere";
             o.addComponent<rs::MeshCollider>();
         },
         {1, 1, 1},
         {0.4f, 5, 0.4f},
         {0, -1, 0},
         -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w([&](rs::Scene& s) {
            auto& o = s.addRoot("Shape");
            o.setLocalScale(c.scale);
            c.make(o);
        });
        float d = -1;
        rs::Collider* hit = w.app.scene().physics().raycast(c.from, c.dir, 100, &d);
        if (c.distance < 0) {
            EXPECT_EQ(hit, nullptr);
        } else {
            ASSERT_NE(hit, nullptr);
            EXPECT_NEAR(d, c.distance, 0.01f);
        }
    }
}

TEST(PhysicsQueries, AnUnknownMeshIsAContentFaultAndStandsInAsABox) {
    World w([](rs::Scene& s) { s.addRoot("Odd").addComponent<rs::MeshCollider>().mesh = "cube"; });
    float d = -1;
    EXPECT_NE(w.app.scene().physics().raycast({0, 5, 0}, {0, -1, 0}, 100, &d), nullptr);
    EXPECT_NEAR(d, 4.5f, 0.01f);
    int faults = 0;
    for (const auto& e : w.app.engine().trace().entries())
        if (e.kind == "fault" && e.text.find("unknown mesh 'cube'") != std::string::npos &&
            e.text.find("Odd") != std::string::npos)
            ++faults;
    EXPECT_EQ(faults, 1);
}

TEST(PhysicsBodies, AColliderNamesTheNearestSwitchedOnBodyAsBodiesComeAndGo) {
    World w([](rs::Scene& s) {
        auto& cart = s.addRoot("Cart");
        box(cart.addChild("Bin"), {1, 1, 1}, true);
    });
    auto* bin = w.at("Cart/Bin").getComponent<rs::BoxCollider>();
    rs::RigidBody* cartBody = nullptr;
    rs::RigidBody* binBody = nullptr;
    struct Step {
        const char* name;
        void (*change)(World&, rs::RigidBody*&, rs::RigidBody*&);
        const char* expected;  // the body's object, "" for none
    };
    const std::vector<Step> steps = {
        {"no body", [](World&, rs::RigidBody*&, rs::RigidBody*&) {}, ""},
        {"a body on the parent",
         [](World& w, rs::RigidBody*& c, rs::RigidBody*&) { c = body(w.at("Cart"), Body::Kinematic); }, "Cart"},
        {"a body on its own object",
         [](World& w, rs::RigidBody*&, rs::RigidBody*& b) { b = body(w.at("Cart/Bin"), Body::Kinematic); }, "Bin"},
        {"its own body switched off", [](World&, rs::RigidBody*&, rs::RigidBody*& b) { b->setEnabled(false); }, "Cart"},
        {"the parent's switched off too", [](World&, rs::RigidBody*& c, rs::RigidBody*&) { c->setEnabled(false); }, ""},
        {"its own switched on again", [](World&, rs::RigidBody*&, rs::RigidBody*& b) { b->setEnabled(true); }, "Bin"},
    };
    auto named = [](const rs::RigidBody* b) { return b ? b->gameObject().name() : std::string(); };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        s.change(w, cartBody, binBody);
        // Asked before the world has looked again, then after it has.
        EXPECT_EQ(named(bin->attachedRigidBody()), s.expected);
        w.ticks(1);
        EXPECT_EQ(named(bin->attachedRigidBody()), s.expected);
        w.ticks(1);
        EXPECT_EQ(named(bin->attachedRigidBody()), s.expected);
    }
}

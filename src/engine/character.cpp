// The on-foot character controller: a kinematic capsule moved by sweeps through the dynamics
// world (across, sliding along walls, lifted over low edges; then settled onto the ground),
// run inside the physics step so its rigid body and colliders follow in the same tick.
#include "engine/character.hpp"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

#include "engine/animation.hpp"
#include "engine/engine.hpp"
#include "engine/game_object.hpp"
#include "engine/scene.hpp"

namespace rs {

namespace {

constexpr float kSkin = 0.01f;            // gap kept to what the capsule touches
constexpr float kWalkableNormalY = 0.5f;  // up to 60° counts as ground
constexpr float kMaxFallSpeed = 50;
constexpr int kSlides = 3;

CrouchRule& runCrouchRule() {
    static CrouchRule rule;
    return rule;
}

bool inSubtree(const GameObject* o, const GameObject& root) {
    for (; o; o = o->parent())
        if (o == &root) return true;
    return false;
}

struct Hit {
    bool hit = false;
    float fraction = 1;
    btVector3 normal{0, 1, 0};
};

/// Sweeps the shape from one centre to another, ignoring the character's own objects and
/// anything it is already moving away from.
Hit sweep(PhysicsWorld& world, const GameObject& self, const btConvexShape& shape, const btVector3& from,
          const btVector3& to) {
    const btVector3 dir = to - from;
    if (dir.length2() < 1e-12f) return {};
    struct NotSelf : btCollisionWorld::ClosestConvexResultCallback {
        NotSelf(const btVector3& a, const btVector3& b, PhysicsWorld& w, const GameObject& s)
            : ClosestConvexResultCallback(a, b), world(w), self(s), dir((b - a).normalized()) {}
        bool needsCollision(btBroadphaseProxy* p) const override {
            if (!ClosestConvexResultCallback::needsCollision(p)) return false;
            return !inSubtree(world.objectOf(static_cast<btCollisionObject*>(p->m_clientObject)), self);
        }
        btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
            const btVector3 n = normalInWorldSpace
                                    ? r.m_hitNormalLocal
                                    : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
            if (n.dot(dir) >= 0) return 1;
            return ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
        }
        PhysicsWorld& world;
        const GameObject& self;
        btVector3 dir;
    };
    NotSelf cb(from, to, world, self);
    const btTransform a(btQuaternion::getIdentity(), from), b(btQuaternion::getIdentity(), to);
    world.bulletWorld().convexSweepTest(&shape, a, b, cb);
    if (!cb.hasHit()) return {};
    return {true, cb.m_closestHitFraction, cb.m_hitNormalWorld.normalized()};
}

/// Moves `c` along `d` as far as the sweep allows, keeping the skin gap; returns the hit.
Hit moveBy(PhysicsWorld& world, const GameObject& self, const btConvexShape& shape, btVector3& c, const btVector3& d) {
    const Hit h = sweep(world, self, shape, c, c + d);
    if (!h.hit) {
        c += d;
        return h;
    }
    const float len = d.length();
    c += d / len * std::max(0.0f, h.fraction * len - kSkin);
    return h;
}

/// Moves `c` by `d`, sliding along walls; true when something stopped part of the move.
bool slide(PhysicsWorld& world, const GameObject& self, const btConvexShape& shape, btVector3& c, btVector3 d) {
    bool stopped = false;
    for (int i = 0; i < kSlides && d.length2() > 1e-12f; ++i) {
        const Hit hit = moveBy(world, self, shape, c, d);
        if (!hit.hit) break;
        stopped = true;
        btVector3 n(hit.normal.x(), 0, hit.normal.z());
        if (n.length2() < 1e-6f) break;
        n.normalize();
        d *= 1 - hit.fraction;
        d -= n * d.dot(n);
    }
    return stopped;
}

}  // namespace

struct CharacterController::Shapes {
    float height = 0, crouchHeight = 0, radius = 0;
    std::unique_ptr<btCapsuleShape> standing, crouched;
};

namespace {
std::unique_ptr<btCapsuleShape> capsule(float radius, float height) {
    const float r = std::max(0.01f, std::min(radius, height / 2));
    return std::make_unique<btCapsuleShape>(r, std::max(0.0f, height - 2 * r));
}
}  // namespace

bool CharacterController::defaultCrouchRule(const CrouchQuery& q) {
    return (q.grounded && q.crouchAsked) || (q.crouching && q.blockedAbove);
}

void CharacterController::setRunCrouchRule(CrouchRule rule) { runCrouchRule() = std::move(rule); }

CharacterController::~CharacterController() = default;

void CharacterController::start() {
    // Colliders report contacts only with a rigid body on one side: the worker brings his own.
    auto* rb = gameObject().getComponent<RigidBody>();
    if (!rb) rb = &gameObject().addComponent<RigidBody>();
    rb->setKinematic(true);
    setUp_ = true;
}

void CharacterController::onEnable() {
    scene().physics().addAction(*this);
    acting_ = true;
}

void CharacterController::onDisable() {
    if (acting_) scene().physics().removeAction(*this);
    acting_ = false;
}

void CharacterController::onDestroy() { onDisable(); }

Animator* CharacterController::animator() const {
    // On the object itself, or on the model below it.
    struct Find {
        static Animator* in(const GameObject& o) {
            if (auto* a = o.getComponent<Animator>()) return a;
            for (auto& c : o.children())
                if (Animator* a = in(*c)) return a;
            return nullptr;
        }
    };
    return Find::in(gameObject());
}

void CharacterController::physicsStep(PhysicsWorld& world, float dt) {
    if (!setUp_) return;  // the kinematic body comes at set-up
    GameObject& o = gameObject();
    const Input& in = engine().input();

    if (!shapes_ || shapes_->height != height || shapes_->crouchHeight != crouchHeight || shapes_->radius != radius) {
        shapes_ = std::make_unique<Shapes>();
        shapes_->height = height;
        shapes_->crouchHeight = crouchHeight;
        shapes_->radius = radius;
        shapes_->standing = capsule(radius, height);
        shapes_->crouched = capsule(radius, std::min(crouchHeight, height));
    }

    const float turn = std::clamp(in.rightJoystick.x, -1.0f, 1.0f) * turnSpeed * dt;
    if (turn != 0) o.rotate(Vec3(0, turn, 0));

    // Crouching, by the rule; standing up needs room for the full height.
    const Vec3 feet = o.position();
    bool blocked = false;
    if (crouching_) {
        const float ch = std::min(crouchHeight, height);
        const btVector3 c(feet.x, feet.y + ch / 2, feet.z);
        blocked = sweep(world, o, *shapes_->crouched, c, c + btVector3(0, height - ch, 0)).hit;
    }
    const CrouchQuery q{grounded_, in.crouchHeld, blocked, crouching_};
    const CrouchRule& rule = crouchRule ? crouchRule : runCrouchRule();
    crouching_ = (rule ? rule(q) : defaultCrouchRule(q)) || blocked;
    const btConvexShape& shape = crouching_ ? *shapes_->crouched : *shapes_->standing;
    const float h = crouching_ ? std::min(crouchHeight, height) : height;

    // Walking, relative to where the character faces.
    Vec2 stick = glm::clamp(in.leftJoystick, Vec2(-1), Vec2(1));
    if (glm::length(stick) > 1) stick = glm::normalize(stick);
    walking_ = glm::length(stick) > 0.1f;
    Vec3 fwd = o.forward();
    fwd.y = 0;
    fwd = glm::length(fwd) > 1e-4f ? glm::normalize(fwd) : Vec3(0, 0, 1);
    const Vec3 right(fwd.z, 0, -fwd.x);
    const Vec3 move = (fwd * stick.y + right * stick.x) * (crouching_ ? crouchSpeed : walkSpeed) * dt;

    // Across at ground level, sliding along what stops it; where that is stopped early, across
    // again lifted by the step height, so low edges are walked over.
    const btVector3 c0(feet.x, feet.y + h / 2, feet.z);
    const btVector3 d(move.x, 0, move.z);
    btVector3 c = c0;
    const bool stopped = slide(world, o, shape, c, d);
    float lift = 0;
    if (stopped && grounded_) {
        btVector3 up = c0;
        moveBy(world, o, shape, up, btVector3(0, stepHeight, 0));
        btVector3 lifted = up;
        slide(world, o, shape, lifted, d);
        const auto along = [&](const btVector3& p) { return (p - c0).dot(d); };
        if (along(lifted) > along(c) + 1e-4f) {
            c = lifted;
            lift = up.y() - c0.y();
        }
    }
    // Then down onto the ground, or falling.
    fallSpeed_ = std::min(fallSpeed_ + -world.gravity().y * dt, kMaxFallSpeed);
    const float fall = fallSpeed_ * dt;
    const float snap = grounded_ ? stepHeight : 0;  // keeps it on the ground walking down a slope
    const float drop = lift + fall + snap;
    const Hit down = sweep(world, o, shape, c, c - btVector3(0, drop, 0));
    if (down.hit) {
        c.setY(c.y() - std::max(0.0f, down.fraction * drop - kSkin));
        grounded_ = down.normal.y() > kWalkableNormalY;
        if (grounded_) fallSpeed_ = 0;
    } else {
        c.setY(c.y() - lift - fall);
        grounded_ = false;
    }
    o.setPosition(Vec3(c.x(), c.y() - h / 2, c.z()));

    if (Animator* a = animator()) {
        if (!walkParameter.empty()) a->setBool(walkParameter, walking_);
        if (!crouchParameter.empty()) a->setBool(crouchParameter, crouching_);
    }
}

void CharacterController::describe(TypeBuilder<CharacterController>& t) {
    t.field("height", &CharacterController::height);
    t.field("crouchHeight", &CharacterController::crouchHeight);
    t.field("radius", &CharacterController::radius);
    t.field("walkSpeed", &CharacterController::walkSpeed);
    t.field("crouchSpeed", &CharacterController::crouchSpeed);
    t.field("turnSpeed", &CharacterController::turnSpeed);
    t.field("stepHeight", &CharacterController::stepHeight);
    t.field("walkParameter", &CharacterController::walkParameter);
    t.field("crouchParameter", &CharacterController::crouchParameter);
}

RAILSITE_COMPONENT(CharacterController)

}  // namespace rs

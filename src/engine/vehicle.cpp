// The vehicle controller on btRaycastVehicle. The raycast vehicle is not handed to Bullet as
// an action: the controller runs it inside the physics step itself, so a body that went away
// between two steps is never touched.
#include "engine/vehicle.hpp"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

#include "engine/engine.hpp"
#include "engine/game_object.hpp"
#include "engine/scene.hpp"

namespace rs {

namespace {

constexpr int kWheels = 4;
constexpr float kCoastBrake = 0.1f;        // share of the brake that holds a coasting vehicle
constexpr float kFrictionSlip = 2.0f;      // tyre grip, about a friction coefficient
constexpr float kRollInfluence = 0.1f;     // side forces act low, so the vehicle hardly rolls
constexpr float kMaxSuspensionG = 100.0f;  // strongest spring push per wheel, in body weights

bool inSubtree(const GameObject* o, const GameObject& root) {
    for (; o; o = o->parent())
        if (o == &root) return true;
    return false;
}

/// Where the segment from `from` to `to` first enters the box of half extents `half` placed
/// by `box`: the fraction along the segment and the face's outward normal, worked out exactly
/// (Bullet's own ray test against a box stops within a centimetre, and a different centimetre
/// at every pose: under a standing vehicle's springs that is a push that never dies away).
bool segmentEntersBox(const btTransform& box, const btVector3& half, const btVector3& from, const btVector3& to,
                      btScalar& fraction, btVector3& normal) {
    const btTransform toLocal = box.inverse();
    const btVector3 a = toLocal(from), d = toLocal(to) - a;
    btScalar enter = 0, leave = 1;
    int axis = -1;
    btScalar side = 0;
    for (int i = 0; i < 3; ++i) {
        if (std::abs(d[i]) < btScalar(1e-12)) {
            if (a[i] < -half[i] || a[i] > half[i]) return false;
            continue;
        }
        btScalar t0 = (-half[i] - a[i]) / d[i], t1 = (half[i] - a[i]) / d[i];
        btScalar s = -1;  // the face entered: the low one when moving up the axis
        if (t0 > t1) std::swap(t0, t1), s = 1;
        if (t0 > enter) enter = t0, axis = i, side = s;
        leave = std::min(leave, t1);
        if (enter > leave) return false;
    }
    if (axis < 0) return false;  // the segment starts inside
    btVector3 n(0, 0, 0);
    n[axis] = side;
    fraction = enter;
    normal = box.getBasis() * n;
    return true;
}

/// The exact first hit of the segment on a box, or on the boxes of a compound; false for any
/// other shape, whose hit Bullet's own test gives.
bool exactHit(const btCollisionObject& o, const btVector3& from, const btVector3& to, btScalar& fraction,
              btVector3& normal) {
    const btCollisionShape* shape = o.getCollisionShape();
    const btTransform& at = o.getWorldTransform();
    if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE)
        return segmentEntersBox(at, static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin(), from, to,
                                fraction, normal);
    if (shape->getShapeType() != COMPOUND_SHAPE_PROXYTYPE) return false;
    const auto* compound = static_cast<const btCompoundShape*>(shape);
    bool hit = false;
    for (int i = 0; i < compound->getNumChildShapes(); ++i) {
        const btCollisionShape* child = compound->getChildShape(i);
        if (child->getShapeType() != BOX_SHAPE_PROXYTYPE) return false;
        btScalar f;
        btVector3 n;
        if (segmentEntersBox(at * compound->getChildTransform(i),
                             static_cast<const btBoxShape*>(child)->getHalfExtentsWithMargin(), from, to, f, n) &&
            (!hit || f < fraction))
            fraction = f, normal = n, hit = true;
    }
    return hit;
}

/// Wheel rays that see neither the vehicle nor anything on it.
struct WheelRays : btVehicleRaycaster {
    PhysicsWorld* world = nullptr;
    const GameObject* vehicle = nullptr;

    void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
        struct NotSelf : btCollisionWorld::ClosestRayResultCallback {
            NotSelf(const btVector3& a, const btVector3& b, const WheelRays& r)
                : ClosestRayResultCallback(a, b), rays(r) {}
            bool needsCollision(btBroadphaseProxy* p) const override {
                if (!ClosestRayResultCallback::needsCollision(p)) return false;
                return !inSubtree(rays.world->objectOf(static_cast<btCollisionObject*>(p->m_clientObject)),
                                  *rays.vehicle);
            }
            const WheelRays& rays;
        };
        NotSelf cb(from, to, *this);
        world->bulletWorld().rayTest(from, to, cb);
        if (!cb.hasHit()) return nullptr;
        auto* ground = const_cast<btRigidBody*>(btRigidBody::upcast(cb.m_collisionObject));
        if (!ground || !ground->hasContactResponse()) return nullptr;
        btScalar fraction;
        btVector3 normal;
        if (exactHit(*cb.m_collisionObject, from, to, fraction, normal)) {
            result.m_hitPointInWorld = from.lerp(to, fraction);
            result.m_hitNormalInWorld = normal;
            result.m_distFraction = fraction;
            return ground;
        }
        result.m_hitPointInWorld = cb.m_hitPointWorld;
        result.m_hitNormalInWorld = cb.m_hitNormalWorld.normalized();
        result.m_distFraction = cb.m_closestHitFraction;
        return ground;
    }
};

/// The wheel layout a raycast vehicle was built for.
struct Layout {
    float radius, base, track, rest, stiffness;
    bool operator==(const Layout&) const = default;
};

}  // namespace

namespace {

constexpr int kStillSteps = 25;       // half a second standing still before it is held
constexpr float kStillSpeed = 1e-3f;  // m/s, and rad/s for turning
constexpr float kMovedAway = 1e-4f;   // m and rad: farther from the held pose than a held step takes it

void stopBody(btRigidBody& body) {
    const btVector3 zero(0, 0, 0);
    body.setLinearVelocity(zero);
    body.setAngularVelocity(zero);
    body.setInterpolationLinearVelocity(zero);
    body.setInterpolationAngularVelocity(zero);
}

}  // namespace

struct VehicleController::Bullet {
    WheelRays rays;
    std::unique_ptr<btRaycastVehicle> vehicle;
    const btRigidBody* chassis = nullptr;
    Layout layout{};
    // Standing still: how many steps so far, and once held, where (see holdParked).
    int stillSteps = 0;
    bool held = false;
    btTransform restPose;

    void letGo() {
        held = false;
        stillSteps = 0;
    }

    /// Holds a vehicle that stands still, untouched by input, where it settled. Settled on
    /// exact wheel rays it comes within a millionth of rest, but the floats' last bits can go
    /// on trading places every few steps; held, its chassis goes back to the same pose at rest
    /// before every step, so every step ends in the very same place and no part of it moves.
    /// Any driving input lets go, and so does anything else moving it: a script putting it
    /// elsewhere, or a push met in a step.
    void holdParked(btRigidBody& body, bool idle) {
        if (held) {
            // Held, each step starts from rest at the held pose and ends within a hair of it;
            // farther, or faster, something else moved it: a script, or a push in that step.
            const btTransform& at = body.getWorldTransform();
            const bool moved = (at.getOrigin() - restPose.getOrigin()).length() > kMovedAway ||
                               at.getRotation().angleShortestPath(restPose.getRotation()) > kMovedAway ||
                               body.getLinearVelocity().length() >= kStillSpeed ||
                               body.getAngularVelocity().length() >= kStillSpeed;
            if (!idle || moved) letGo();
        }
        if (!held) {
            bool still = idle && body.getLinearVelocity().length() < kStillSpeed &&
                         body.getAngularVelocity().length() < kStillSpeed;
            for (int i = 0; still && i < vehicle->getNumWheels(); ++i)
                still = vehicle->getWheelInfo(i).m_raycastInfo.m_isInContact;
            stillSteps = still ? stillSteps + 1 : 0;
            if (stillSteps < kStillSteps) return;
            held = true;
            restPose = body.getWorldTransform();
            stopBody(body);
            return;
        }
        body.setWorldTransform(restPose);
        body.setInterpolationWorldTransform(restPose);
        stopBody(body);
    }
};

VehicleController::~VehicleController() = default;

float VehicleController::speed() const {
    auto* rb = gameObject().getComponent<RigidBody>();
    return rb ? glm::dot(rb->velocity(), gameObject().forward()) : 0;
}

bool VehicleController::wheelOnGround(int i) const {
    if (!bullet_ || !bullet_->vehicle || i < 0 || i >= bullet_->vehicle->getNumWheels()) return false;
    return bullet_->vehicle->getWheelInfo(i).m_raycastInfo.m_isInContact;
}

void VehicleController::start() {
    // Named once, at set-up: without a body there is nothing to drive.
    gameObject().require<RigidBody>("rigid body");
}

void VehicleController::onEnable() {
    scene().physics().addAction(*this);
    acting_ = true;
}

void VehicleController::onDisable() {
    if (acting_) scene().physics().removeAction(*this);
    acting_ = false;
}

void VehicleController::onDestroy() { onDisable(); }

void VehicleController::physicsStep(PhysicsWorld& world, float dt) {
    auto* rb = gameObject().getComponent<RigidBody>();
    if (!rb || rb->isKinematic || !world.bulletBody(*rb) || world.bulletBody(*rb)->getInvMass() <= 0) {
        if (bullet_) bullet_->letGo();  // a kinematic vehicle stands where scripts put it
        return;
    }
    btRigidBody* chassis = world.bulletBody(*rb);

    if (!bullet_) bullet_ = std::make_unique<Bullet>();
    Bullet& b = *bullet_;
    const Layout layout{std::max(wheelRadius, 0.01f), wheelBase, track, std::max(suspensionRestLength, 0.01f),
                        std::max(suspensionStiffness, 0.1f)};
    const float mass = 1 / chassis->getInvMass();
    if (!b.vehicle || b.chassis != chassis || !(b.layout == layout)) {
        b.rays.world = &world;
        b.rays.vehicle = &gameObject();
        btRaycastVehicle::btVehicleTuning tuning;
        tuning.m_suspensionStiffness = layout.stiffness;
        tuning.m_suspensionCompression = 0.6f * std::sqrt(layout.stiffness);
        tuning.m_suspensionDamping = 1.0f * std::sqrt(layout.stiffness);
        tuning.m_maxSuspensionTravelCm = layout.rest * 100;
        tuning.m_frictionSlip = kFrictionSlip;
        b.vehicle = std::make_unique<btRaycastVehicle>(tuning, chassis, &b.rays);
        b.vehicle->setCoordinateSystem(0, 1, 2);  // right X, up Y, forward Z
        // The springs at rest put the bottom of the wheels at the object's origin.
        const float hub = layout.rest + layout.radius;
        const btVector3 down(0, -1, 0), axle(-1, 0, 0);
        const float x = layout.track / 2, z = layout.base / 2;
        const btVector3 at[kWheels] = {{-x, hub, z}, {x, hub, z}, {-x, hub, -z}, {x, hub, -z}};
        for (int i = 0; i < kWheels; ++i) {
            btWheelInfo& w = b.vehicle->addWheel(at[i], down, axle, layout.rest, layout.radius, tuning, i < 2);
            w.m_rollInfluence = kRollInfluence;
        }
        b.chassis = chassis;
        b.layout = layout;
        b.letGo();
    }

    Engine& e = engine();
    const Input& in = e.input();
    const float throttle = std::clamp(in.throttle, -1.0f, 1.0f);
    // Tilt steering reads the device's tilt; touch buttons and the steering wheel write steering.
    // The on-screen LEFT and RIGHT stay shown in every style, so they steer in the tilt style
    // too rather than sit there dead.
    const HeldDriveControls& held = in.driveButtons;
    const float heldSteer = static_cast<float>((held.right > 0) - (held.left > 0));
    const float steer = std::clamp(e.controlStyle == 1 ? in.tilt + heldSteer : in.steering, -1.0f, 1.0f);
    const float v = speed();
    float push = in.brake ? 0 : throttle * engineForce * mass / kWheels;
    if (std::abs(v) >= maxSpeed && throttle * v > 0) push = 0;
    const float decel = in.brake ? brakeForce : (throttle == 0 ? kCoastBrake * brakeForce : 0);
    // Bullet's brake is the largest rolling impulse a wheel may take in one step.
    const float brake = decel * mass * dt / kWheels;
    steeringAngle_ = steer * maxSteerAngle;
    const float angle = glm::radians(steeringAngle_);
    for (int i = 0; i < kWheels; ++i) {
        btWheelInfo& w = b.vehicle->getWheelInfo(i);
        w.m_maxSuspensionForce = kMaxSuspensionG * mass * 9.81f;
        b.vehicle->applyEngineForce(push, i);
        b.vehicle->setBrake(brake, i);
        b.vehicle->setSteeringValue(i < 2 ? angle : 0, i);
    }
    b.holdParked(*chassis, throttle == 0 && steer == 0);
    b.vehicle->updateVehicle(dt);
}

void VehicleController::describe(TypeBuilder<VehicleController>& t) {
    t.field("engineForce", &VehicleController::engineForce);
    t.field("brakeForce", &VehicleController::brakeForce);
    t.field("maxSpeed", &VehicleController::maxSpeed);
    t.field("maxSteerAngle", &VehicleController::maxSteerAngle);
    t.field("wheelRadius", &VehicleController::wheelRadius);
    t.field("wheelBase", &VehicleController::wheelBase);
    t.field("track", &VehicleController::track);
    t.field("suspensionRestLength", &VehicleController::suspensionRestLength);
    t.field("suspensionStiffness", &VehicleController::suspensionStiffness);
    t.privateField("steeringAngle", &VehicleController::steeringAngle_);
}

RAILSITE_COMPONENT(VehicleController)

}  // namespace rs

// Physics through Bullet: rigid bodies, box/sphere/mesh colliders, trigger and collision
// reports. Physics ticks are a fixed 0.02 s of scaled time.
//
// Reports: a contact between two colliders, at least one of them a trigger, is reported as
// trigger enter / stay (every tick) / leave to the scripts on both objects; a contact of two
// solid colliders as collision enter. A collider on a child of an object with a rigid body
// reports to that object's scripts too. At least one side must carry a rigid body (kinematic
// counts). A switched-off collider, or one whose object is hidden, reports nothing more: it
// sends no leave.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/component.hpp"
#include "engine/math.hpp"
#include "engine/registry.hpp"

namespace rs {

class RigidBody;
class Scene;

/// Base of the collider shapes.
class Collider : public Component {
public:
    bool isTrigger = false;
    /// Offset of the shape from the object's origin, in local units.
    Vec3 center{0, 0, 0};

    /// The rigid body this collider moves with: on its object or the nearest parent.
    RigidBody* attachedRigidBody() const;

    void enabledChanged() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

    /// Physics-world data (owned by the world).
    void* physicsHandle = nullptr;
};

/// A box of `size` (full extents, local units, scaled by the object's scale).
class BoxCollider : public Collider {
public:
    Vec3 size{1, 1, 1};
    static void describe(TypeBuilder<BoxCollider>& t);
};

class SphereCollider : public Collider {
public:
    float radius = 0.5f;
    static void describe(TypeBuilder<SphereCollider>& t);
};

/// A collider shaped like the object's primitive mesh (box, cylinder, sphere, plane, capsule).
class MeshCollider : public Collider {
public:
    /// The primitive; empty means "as the object's MeshRenderer".
    std::string mesh;
    Vec3 size{1, 1, 1};
    static void describe(TypeBuilder<MeshCollider>& t);
};

/// A rigid body: physics moves the object unless it is kinematic.
class RigidBody : public Component {
public:
    float mass = 1;
    bool isKinematic = false;
    bool useGravity = true;

    Vec3 velocity() const;
    void setVelocity(const Vec3& v);
    void setKinematic(bool k);
    /// Pushes the body (impulse, world units).
    void addImpulse(const Vec3& impulse);

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

    void* physicsHandle = nullptr;
    static void describe(TypeBuilder<RigidBody>& t);
};

/// One report produced by a physics tick.
struct ContactEvent {
    enum Kind { TriggerEnter, TriggerStay, TriggerExit, CollisionEnter };
    Kind kind;
    Collider* a;
    Collider* b;
};

/// The physics world of one scene. Components call in as they are switched on and off.
class PhysicsWorld {
public:
    explicit PhysicsWorld(Scene& scene);
    ~PhysicsWorld();

    void addCollider(Collider& c);
    void removeCollider(Collider& c);
    void addBody(RigidBody& b);
    void removeBody(RigidBody& b);
    void bodyChanged(RigidBody& b);

    /// One fixed step of `dt` seconds; fills `events` with the reports of this step in a
    /// stable order. Transforms moved by scripts are read first, moved bodies written back.
    void step(float dt, std::vector<ContactEvent>& events);

    Vec3 velocity(const RigidBody& b) const;
    void setVelocity(RigidBody& b, const Vec3& v);
    void addImpulse(RigidBody& b, const Vec3& impulse);

    /// Casts a ray; returns the first collider hit (not triggers) and the hit distance.
    Collider* raycast(const Vec3& from, const Vec3& dir, float maxDistance, float* distance = nullptr) const;

    struct Impl;
    Impl& impl() { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace rs

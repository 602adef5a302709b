// Physics through Bullet: rigid bodies, box/sphere/mesh colliders, trigger and collision
// reports. Physics ticks are a fixed 0.02 s of scaled time.
//
// Reports: a contact between two colliders, at least one of them a trigger, is reported as
// trigger enter / stay (every tick, the first one included) / leave to the scripts on both
// objects; a contact of two solid colliders as collision enter. A collider on a child of an
// object with a rigid body reports to that object's scripts too. At least one side must carry
// a rigid body (kinematic counts); two colliders of the same body never report. A switched-off
// collider, or one whose object is hidden, reports nothing more: it sends no leave. Stays are
// only listed while some component of the scene has a stay hook of its own class.
//
// Bodies: a dynamic body writes its pose back to its object after every step; a kinematic
// body, and a solid collider with no body above it (static), follow their object's transform
// when scripts move it. Primitive shapes fit the box of a collider's size (local units,
// scaled by the object's world scale).
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "engine/component.hpp"
#include "engine/math.hpp"
#include "engine/registry.hpp"

class btCollisionObject;
class btDiscreteDynamicsWorld;
class btRigidBody;

namespace rs {

class GameObject;
class PhysicsWorld;
class RigidBody;
class Scene;

/// How many writes there have been to the physics fields of colliders and rigid bodies (in any
/// world): the physics worlds read every collider's and body's fields again at their next
/// step after one.
inline std::atomic<unsigned long> gPhysicsFieldWrites{0};

/// A field of a collider or a rigid body that physics reads (`isTrigger`, `center`, `size`,
/// `radius`; `mass`, `isKinematic`, `useGravity`). It reads as its value; writing it is
/// noticed, so that the physics world, which otherwise looks only at colliders whose objects
/// moved, sees the change at its next step.
template <class T>
class PhysicsField {
public:
    PhysicsField(const T& v) : v_(v) {}
    PhysicsField(const PhysicsField& o) : v_(o.v_) {}
    PhysicsField& operator=(const T& v) {
        v_ = v;
        gPhysicsFieldWrites.fetch_add(1, std::memory_order_relaxed);
        return *this;
    }
    PhysicsField& operator=(const PhysicsField& o) { return *this = o.v_; }
    operator const T&() const { return v_; }
    const T& get() const { return v_; }
    const T* operator->() const { return &v_; }
    friend bool operator==(const PhysicsField& a, const T& b) { return a.v_ == b; }

private:
    T v_;
};

/// Content reads and writes a shape field as the value it holds.
template <class T>
struct FieldCodec<PhysicsField<T>> {
    static const char* kind() { return FieldCodec<T>::kind(); }
    static void read(PhysicsField<T>& v, const nlohmann::json& j, FieldContext& c) {
        T value = v;
        FieldCodec<T>::read(value, j, c);
        v = value;
    }
    static std::string text(const PhysicsField<T>& v) { return FieldCodec<T>::text(v.get()); }
};

/// Base of the collider shapes.
class Collider : public Component {
public:
    PhysicsField<bool> isTrigger = false;
    /// Offset of the shape from the object's origin, in local units.
    PhysicsField<Vec3> center = Vec3(0, 0, 0);

    /// The rigid body this collider moves with: the nearest switched-on one on its object or
    /// a parent.
    RigidBody* attachedRigidBody() const;
    /// Asks for the memory that `attachedRigidBody` reads, in two steps along the way to it
    /// (`step` 0: this collider's handle; 1: the world's record it leads to), so that a pass
    /// over many reports waits on it less.
    void prefetchAttached(int step) const;

    void enabledChanged() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

    /// Physics-world data (owned by the world).
    void* physicsHandle = nullptr;
    /// When this collider first entered the physics world; reports are ordered by it.
    unsigned long physicsOrder = 0;
};

/// A box of `size` (full extents, local units, scaled by the object's scale).
class BoxCollider : public Collider {
public:
    PhysicsField<Vec3> size = Vec3(1, 1, 1);
    static void describe(TypeBuilder<BoxCollider>& t);
};

class SphereCollider : public Collider {
public:
    PhysicsField<float> radius = 0.5f;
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

/// A rigid body: physics moves the object unless it is kinematic. An object keeps its first
/// rigid body: a second one added to it stays inert and hands its calls to the first.
class RigidBody : public Component {
public:
    /// Kilograms; at least 0.001 for a dynamic body.
    PhysicsField<float> mass = 1.0f;
    /// Held where scripts put it; physics does not move it.
    PhysicsField<bool> isKinematic = false;
    PhysicsField<bool> useGravity = true;

    /// Velocity in world units a second (a kinematic body: how fast scripts move it).
    Vec3 velocity() const;
    /// Sets the velocity of a dynamic body; a kinematic one ignores it.
    void setVelocity(const Vec3& v);
    /// Makes the body kinematic (held where scripts put it) or dynamic; either way it starts still.
    void setKinematic(bool k);
    /// Pushes the body (impulse, world units).
    void addImpulse(const Vec3& impulse);

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

    /// Physics-world data (owned by the world).
    void* physicsHandle = nullptr;
    static void describe(TypeBuilder<RigidBody>& t);
};

/// One report produced by a physics tick. A tick lists its leaves first, then the other
/// reports, each group in the order of the pairs (a's physicsOrder, then b's); a is the
/// collider that entered the world first. A new trigger contact gives enter, then stay.
struct ContactEvent {
    enum Kind { TriggerEnter, TriggerStay, TriggerExit, CollisionEnter };
    Kind kind;
    Collider* a;
    Collider* b;
};

/// Something that acts inside every physics step, after the scene's transforms are read and
/// before the simulation runs: the vehicle and character controllers.
class PhysicsAction {
public:
    virtual ~PhysicsAction() = default;
    /// One step of `dt` seconds. Bodies and colliders are not added or removed here.
    virtual void physicsStep(PhysicsWorld& world, float dt) = 0;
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
    /// An object carrying colliders of this world moved (its world transform went stale):
    /// they are looked at again at the next sync. `link` is the object's link to their records.
    void objectMoved(void* link);

    /// One fixed step of `dt` seconds; fills `events` with the reports of this step in a
    /// stable order. Transforms moved by scripts are read first, moved bodies written back.
    void step(float dt, std::vector<ContactEvent>& events);

    Vec3 velocity(const RigidBody& b) const;
    void setVelocity(RigidBody& b, const Vec3& v);
    void addImpulse(RigidBody& b, const Vec3& impulse);

    /// Casts a ray; returns the first collider hit (not triggers) and the hit distance.
    Collider* raycast(const Vec3& from, const Vec3& dir, float maxDistance, float* distance = nullptr) const;

    /// Runs the action inside every step until it is removed (order of adding).
    void addAction(PhysicsAction& a);
    void removeAction(PhysicsAction& a);
    Vec3 gravity() const;

    /// Bullet's world of bodies and solid colliders, for the controllers. Every object in it
    /// is a btRigidBody (static colliders have mass 0).
    btDiscreteDynamicsWorld& bulletWorld();
    /// Bullet's body of a rigid body in the world, or nullptr.
    btRigidBody* bulletBody(const RigidBody& b) const;
    /// The scene object behind an object of bulletWorld(): a static collider's or a body's.
    GameObject* objectOf(const btCollisionObject* o) const;

    struct Impl;
    Impl& impl() { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace rs

// Placeholder physics world: colliders and bodies register, no contacts are produced yet.
#include "engine/physics.hpp"

#include "engine/engine.hpp"
#include "engine/game_object.hpp"
#include "engine/scene.hpp"

namespace rs {

struct PhysicsWorld::Impl {
    Scene* scene;
};

RigidBody* Collider::attachedRigidBody() const {
    for (GameObject* o = &gameObject(); o; o = o->parent())
        if (auto* b = o->getComponent<RigidBody>()) return b;
    return nullptr;
}
void Collider::enabledChanged() {}
void Collider::onEnable() { scene().physics().addCollider(*this); }
void Collider::onDisable() { scene().physics().removeCollider(*this); }
void Collider::onDestroy() {}

Vec3 RigidBody::velocity() const { return scene().physics().velocity(*this); }
void RigidBody::setVelocity(const Vec3& v) { scene().physics().setVelocity(*this, v); }
void RigidBody::setKinematic(bool k) {
    isKinematic = k;
    scene().physics().bodyChanged(*this);
}
void RigidBody::addImpulse(const Vec3& i) { scene().physics().addImpulse(*this, i); }
void RigidBody::onEnable() { scene().physics().addBody(*this); }
void RigidBody::onDisable() { scene().physics().removeBody(*this); }
void RigidBody::onDestroy() {}

PhysicsWorld::PhysicsWorld(Scene& scene) : impl_(std::make_unique<Impl>()) { impl_->scene = &scene; }
PhysicsWorld::~PhysicsWorld() = default;
void PhysicsWorld::addCollider(Collider&) {}
void PhysicsWorld::removeCollider(Collider&) {}
void PhysicsWorld::addBody(RigidBody&) {}
void PhysicsWorld::removeBody(RigidBody&) {}
void PhysicsWorld::bodyChanged(RigidBody&) {}
void PhysicsWorld::step(float, std::vector<ContactEvent>&) {}
Vec3 PhysicsWorld::velocity(const RigidBody&) const { return Vec3(0); }
void PhysicsWorld::setVelocity(RigidBody&, const Vec3&) {}
void PhysicsWorld::addImpulse(RigidBody&, const Vec3&) {}
Collider* PhysicsWorld::raycast(const Vec3&, const Vec3&, float, float*) const { return nullptr; }

void BoxCollider::describe(TypeBuilder<BoxCollider>& t) {
    t.field("isTrigger", &BoxCollider::isTrigger);
    t.field("center", &BoxCollider::center);
    t.field("size", &BoxCollider::size);
}
void SphereCollider::describe(TypeBuilder<SphereCollider>& t) {
    t.field("isTrigger", &SphereCollider::isTrigger);
    t.field("center", &SphereCollider::center);
    t.field("radius", &SphereCollider::radius);
}
void MeshCollider::describe(TypeBuilder<MeshCollider>& t) {
    t.field("isTrigger", &MeshCollider::isTrigger);
    t.field("center", &MeshCollider::center);
    t.field("mesh", &MeshCollider::mesh);
    t.field("size", &MeshCollider::size);
}
void RigidBody::describe(TypeBuilder<RigidBody>& t) {
    t.field("mass", &RigidBody::mass);
    t.field("isKinematic", &RigidBody::isKinematic);
    t.field("useGravity", &RigidBody::useGravity);
}

RAILSITE_COMPONENT(BoxCollider)
RAILSITE_COMPONENT(SphereCollider)
RAILSITE_COMPONENT(MeshCollider)
RAILSITE_COMPONENT(RigidBody)

}  // namespace rs

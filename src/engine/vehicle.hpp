// The vehicle controller: drives the player's trucks, crane, roller and mixer on Bullet's
// raycast vehicle, from the driving input read through the run-wide control style.
#pragma once

#include <memory>

#include "engine/component.hpp"
#include "engine/physics.hpp"
#include "engine/registry.hpp"

namespace rs {

/// Drives the rigid body on its object with four raycast wheels: all four pull, the front
/// pair steers. It drives only while its object is shown and the body is not kinematic.
/// Forces are per unit of the body's mass, so a tuning suits any mass. The wheel layout is
/// centred on the object's origin, which sits on the ground when the springs are at rest.
class VehicleController : public Component, public PhysicsAction {
public:
    /// Push at full throttle, in m/s² (per unit of mass).
    float engineForce = 8;
    /// Deceleration while braking, in m/s²; a tenth of it holds the vehicle when coasting.
    float brakeForce = 12;
    /// No more push beyond this speed, m/s.
    float maxSpeed = 12;
    /// Front-wheel angle at full steering, degrees.
    float maxSteerAngle = 30;
    float wheelRadius = 0.4f;
    /// Distance between the front and the rear axle.
    float wheelBase = 2.6f;
    /// Distance between the left and the right wheels.
    float track = 1.8f;
    float suspensionRestLength = 0.3f;
    /// Spring stiffness per unit of mass; the damping follows from it.
    float suspensionStiffness = 30;

    ~VehicleController() override;

    /// Speed along the vehicle's forward axis (+Z), m/s; negative in reverse.
    float speed() const;
    /// The front wheels' angle now, degrees (positive: turned toward +X), as the last physics
    /// step set it; it stays while the vehicle stands kinematic.
    float steeringAngle() const { return steeringAngle_; }
    /// Whether wheel `i` (front left, front right, rear left, rear right) touches the ground.
    bool wheelOnGround(int i) const;

    void start() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;
    void physicsStep(PhysicsWorld& world, float dt) override;

    static void describe(TypeBuilder<VehicleController>& t);

private:
    struct Bullet;
    std::unique_ptr<Bullet> bullet_;
    bool acting_ = false;
    float steeringAngle_ = 0;
};

}  // namespace rs

// Wheels turned by the distance they travel.
#include "engine/wheel_spin.hpp"

#include <cmath>

#include "engine/game_object.hpp"
#include "engine/vehicle.hpp"

namespace rs {

namespace {
std::string checkRadius(const float& r) {
    if (r > 0 && std::isfinite(r)) return "";
    return "must be above 0 (the rolling radius in metres)";
}
std::string checkAxis(const Vec3& a) {
    if (glm::length(a) > 1e-6f) return "";
    return "must not be [0, 0, 0] (the axle, in the object's own axes)";
}
}  // namespace

void WheelSpin::awake() { rest_ = gameObject().localRotation(); }

float WheelSpin::steeringAngle() const {
    for (const GameObject* o = &gameObject(); o; o = o->parent())
        if (const auto* vehicle = o->getComponent<VehicleController>()) return vehicle->steeringAngle();
    return 0;
}

void WheelSpin::lateUpdate() {
    GameObject& o = gameObject();
    const Vec3 localAxis = glm::normalize(axis);
    if (steers) {
        // Steered first, so that the roll below goes the way the wheel now points.
        const Quat steered = glm::angleAxis(glm::radians(steeringAngle()), Vec3(0, 1, 0)) * rest_ *
                             glm::angleAxis(glm::radians(turned_), localAxis);
        if (o.localRotation() != steered) o.setLocalRotation(steered);
    }
    const Vec3 here = o.position();
    if (!known_) {
        last_ = here;
        known_ = true;
        return;
    }
    const Vec3 moved = here - last_;
    last_ = here;
    // Rolling on level ground: the way the wheel's top goes is the axle crossed with up.
    const Vec3 worldAxis = o.rotation() * localAxis;
    Vec3 ahead = glm::cross(worldAxis, Vec3(0, 1, 0));
    const float across = glm::length(ahead);
    if (across < 1e-4f) return;  // an upright axle rolls on nothing
    ahead /= across;
    const float distance = glm::dot(moved, ahead);
    if (std::abs(distance) < 1e-7f) return;
    const float radians = distance / radius;
    o.setLocalRotation(o.localRotation() * glm::angleAxis(radians, localAxis));
    turned_ += glm::degrees(radians);
}

void WheelSpin::describe(TypeBuilder<WheelSpin>& t) {
    t.field("axis", &WheelSpin::axis, &checkAxis);
    t.field("radius", &WheelSpin::radius, &checkRadius);
    t.field("steers", &WheelSpin::steers);
    t.privateField("turned", &WheelSpin::turned_);
}

RAILSITE_COMPONENT(WheelSpin)

}  // namespace rs

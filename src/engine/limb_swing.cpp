// The walking swing of arms and legs.
#include "engine/limb_swing.hpp"

#include <algorithm>
#include <cmath>

#include "engine/engine.hpp"
#include "engine/game_object.hpp"

namespace rs {

namespace {
std::string checkPositive(const float& v) {
    if (v > 0 && std::isfinite(v)) return "";
    return "must be above 0";
}
std::string checkNotNegative(const float& v) {
    if (v >= 0 && std::isfinite(v)) return "";
    return "must be 0 or more";
}
std::string checkAxis(const Vec3& a) {
    if (glm::length(a) > 1e-6f) return "";
    return "must not be [0, 0, 0] (the pivot axis, in the object's own axes)";
}
constexpr float kAtRest = 0.01f;  // degrees of swing width below which the limb hangs still
// Seconds over which the walking speed is averaged: the body may move on physics ticks only,
// so some frames see no movement and the next twice as much.
constexpr float kSpeedAveraging = 0.08f;
constexpr float kStood = 0.02f;  // metres a second below which a body that did not move stands
}  // namespace

void LimbSwing::awake() { rest_ = gameObject().localRotation(); }

void LimbSwing::lateUpdate() {
    const GameObject* walker = body.tryGet();
    if (!walker) walker = &gameObject();
    const Vec3 here = walker->position();
    if (!known_) {
        last_ = here;
        known_ = true;
        return;
    }
    Vec3 moved = here - last_;
    last_ = here;
    const float dt = engine().deltaTime();
    if (dt <= 0) return;
    moved.y = 0;
    const float distance = glm::length(moved);
    speed_ += (distance / dt - speed_) * (1 - std::exp(-dt / kSpeedAveraging));
    if (distance == 0 && speed_ < kStood) speed_ = 0;
    const float wanted = amplitude * std::clamp(speed_ / fullSpeed, 0.0f, 1.0f);
    width_ += (wanted - width_) * (1 - std::exp(-settle * dt));
    if (wanted == 0 && width_ < kAtRest) width_ = 0;
    cycle_ = std::fmod(cycle_ + 360 * distance / stride, 360.0f);
    const float swing = width_ * std::sin(glm::radians(cycle_ + phase));
    if (swing == angle_) return;
    angle_ = swing;
    gameObject().setLocalRotation(rest_ * glm::angleAxis(glm::radians(angle_), glm::normalize(axis)));
}

void LimbSwing::describe(TypeBuilder<LimbSwing>& t) {
    t.field("body", &LimbSwing::body);
    t.field("axis", &LimbSwing::axis, &checkAxis);
    t.field("amplitude", &LimbSwing::amplitude, &checkNotNegative);
    t.field("fullSpeed", &LimbSwing::fullSpeed, &checkPositive);
    t.field("stride", &LimbSwing::stride, &checkPositive);
    t.field("phase", &LimbSwing::phase);
    t.field("settle", &LimbSwing::settle, &checkPositive);
    t.privateField("angle", &LimbSwing::angle_);
}

RAILSITE_COMPONENT(LimbSwing)

}  // namespace rs

// The following camera that comes in past what hides its target.
#include "engine/camera_boom.hpp"

#include <algorithm>
#include <cmath>

#include "engine/game_object.hpp"
#include "engine/physics.hpp"
#include "engine/scene.hpp"

namespace rs {

namespace {
// Keeps a child camera in view of its parent by casting a ray from a point above the parent to the
// camera's rest place. The rest offset is taken once on awake, and each late update works from it
// afresh, so pulling in never shifts it.
std::string checkNotNegative(const float& v) {
    if (v >= 0 && std::isfinite(v)) return "";
    return "must be 0 or more";
}
}  // namespace

void CameraBoom::awake() { rest_ = gameObject().localPosition(); }

void CameraBoom::lateUpdate() {
    GameObject& o = gameObject();
    const GameObject* parent = o.parent();
    if (!parent) return;
    const Vec3 from = parent->position() + Vec3(0, lookHeight, 0);
    const Vec3 wanted = Vec3(parent->worldMatrix() * glm::vec4(rest_, 1));
    const Vec3 line = wanted - from;
    const float length = glm::length(line);
    Vec3 at = wanted;
    float hit = 0;
    if (length > 1e-4f && scene().physics().raycast(from, line / length, length, &hit))
        at = from + line / length * std::clamp(hit - margin, std::min(nearest, length), length);
    pulledIn_ = at != wanted;
    if (pulledIn_) o.setPosition(at);
    else if (o.localPosition() != rest_) o.setLocalPosition(rest_);
}

void CameraBoom::describe(TypeBuilder<CameraBoom>& t) {
    t.field("lookHeight", &CameraBoom::lookHeight);
    t.field("margin", &CameraBoom::margin, &checkNotNegative);
    t.field("nearest", &CameraBoom::nearest, &checkNotNegative);
    t.privateField("pulledIn", &CameraBoom::pulledIn_);
}

RAILSITE_COMPONENT(CameraBoom)

}  // namespace rs

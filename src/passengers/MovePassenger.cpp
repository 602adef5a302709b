// A passenger walking straight to a point.
#include "passengers/MovePassenger.hpp"

#include <glm/geometric.hpp>

namespace railsite {

namespace {

/// One step from `from` towards `to` of at most `maxStep`; lands on `to` when it is that close.
rs::Vec3 stepTowards(const rs::Vec3& from, const rs::Vec3& to, float maxStep) {
    const rs::Vec3 way = to - from;
    const float left = glm::length(way);
    if (left == 0 || left <= maxStep) return to;
    return from + way / left * maxStep;
}

}  // namespace

void MovePassenger::update() {
    const rs::Vec3 goal = target->position();
    gameObject().setPosition(stepTowards(gameObject().position(), goal, moveSpeed));
    distance = glm::length(goal - gameObject().position());
    if (distance <= 0.1f) gameObject().setActive(false);
}

void MovePassenger::describe(rs::TypeBuilder<MovePassenger>& t) {
    t.field("target", &MovePassenger::target);
    t.field("moveSpeed", &MovePassenger::moveSpeed);
    t.privateField("distance", &MovePassenger::distance);
}

RAILSITE_SCRIPT(MovePassenger)

}  // namespace railsite

// A sliding part moved by hold-button codes 13 and 14.
#include "machines/MovePosA.hpp"

#include <glm/geometric.hpp>

#include "machines/PointersController.hpp"

namespace railsite {

namespace {
// Straight-line step of at most maxStep; lands exactly on the end once it is within reach.
rs::Vec3 moveTowards(const rs::Vec3& from, const rs::Vec3& to, float maxStep) {
    const rs::Vec3 d = to - from;
    const float dist = glm::length(d);
    if (dist == 0 || (maxStep >= 0 && dist <= maxStep)) return to;
    return from + d / dist * maxStep;
}
}  // namespace

void MovePosA::update() {
    const int code = PointersController::counter;
    if (code == 13)
        target->setLocalPosition(moveTowards(target->localPosition(), forwardPos, speed * deltaTime()));
    else if (code == 14)
        target->setLocalPosition(moveTowards(target->localPosition(), rearPos, speed * deltaTime()));
}

void MovePosA::describe(rs::TypeBuilder<MovePosA>& t) {
    t.field("target", &MovePosA::target);
    t.field("speed", &MovePosA::speed);
    t.field("forwardPos", &MovePosA::forwardPos);
    t.field("rearPos", &MovePosA::rearPos);
}

RAILSITE_SCRIPT(MovePosA)

}  // namespace railsite

// A single-axis joint turned by hold-button codes 5 to 10.
#include "machines/RotatePos1A.hpp"

#include <utility>

#include "machines/PointersController.hpp"

namespace railsite {

namespace {
// Turns one joint from the shared hold code. start copies the target's local Euler angles once;
// update then steps the selected component, clamps it and writes the whole vector back. The stored
// copy leads and the target is not read again, so a pose set elsewhere is overwritten when codes 5
// to 10 are next held.
float clampTo(float v, float lo, float hi) {
    if (v < lo) return lo;
    if (v > hi) return hi;
    return v;
}
}  // namespace

void RotatePos1A::start() { myRotation = target->localEulerAngles(); }

void RotatePos1A::update() {
    // Reversed limits are exchanged because clampTo with lo above hi would only return one of the
    // limits, never an angle between them.
    if (minValue > maxValue) std::swap(minValue, maxValue);
    const int code = PointersController::counter;
    const float step = speed * deltaTime();

    // At speed 30 and a 0.02 s frame the step is 0.6, so 44.8 with a maximum of 45 ends on 45, not
    // 45.4.
    if (code == 5 && myRotAxis == RotAxis::ZAxis) myRotation.z = clampTo(myRotation.z + step, minValue, maxValue);
    if (code == 6 && myRotAxis == RotAxis::ZAxis) myRotation.z = clampTo(myRotation.z - step, minValue, maxValue);
    if (code == 7 && myRotAxis == RotAxis::XAxis) myRotation.x = clampTo(myRotation.x + step, minValue, maxValue);
    if (code == 8 && myRotAxis == RotAxis::XAxis) myRotation.x = clampTo(myRotation.x - step, minValue, maxValue);
    if (code == 9 && myRotAxis == RotAxis::YAxis) myRotation.y = clampTo(myRotation.y + step, minValue, maxValue);
    if (code == 10 && myRotAxis == RotAxis::YAxis) myRotation.y = clampTo(myRotation.y - step, minValue, maxValue);

    // Every joint of this kind rewrites its pose while any of codes 5 to 10 is held.
    if (code >= 5 && code <= 10) target->setLocalEulerAngles(myRotation);
}

void RotatePos1A::describe(rs::TypeBuilder<RotatePos1A>& t) {
    t.field("speed", &RotatePos1A::speed);
    t.field("minValue", &RotatePos1A::minValue);
    t.field("maxValue", &RotatePos1A::maxValue);
    t.privateField("myRotation", &RotatePos1A::myRotation);
    t.field("target", &RotatePos1A::target);
    t.enumField("myRotAxis", &RotatePos1A::myRotAxis,
                {{"XAxis", RotAxis::XAxis}, {"YAxis", RotAxis::YAxis}, {"ZAxis", RotAxis::ZAxis}});
}

RAILSITE_SCRIPT(RotatePos1A)

}  // namespace railsite

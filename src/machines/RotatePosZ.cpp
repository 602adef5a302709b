// A single-axis joint turned by hold-button codes 11 and 12, with the bucket-loaded flag.
#include "machines/RotatePosZ.hpp"

#include <utility>

#include "machines/PointersController.hpp"

namespace railsite {

namespace {
// Turns one joint while code 11 or 12 is held and, on the X axis, derives the bucket flag from the
// stored angle. update steps and clamps the component that axisAngle selects, tests the result,
// then writes the pose. The flag is class-wide, so the start of each such joint clears it for all
// of them.
float clampTo(float v, float lo, float hi) {
    if (v < lo) return lo;
    if (v > hi) return hi;
    return v;
}
}  // namespace

void RotatePosZ::start() {
    myRotation = target->localEulerAngles();
    ExcivatorBucket = false;
}

void RotatePosZ::update() {
    if (minValue > maxValue) std::swap(minValue, maxValue);
    const int code = PointersController::counter;
    const float step = speed * deltaTime();

    if (code == 11) {
        axisAngle() = clampTo(axisAngle() + step, minValue, maxValue);
        // The test sees the angle after the step: 289.5 plus 0.6 gives 290.1 and loads. Above 350
        // the flag keeps its last value.
        if (myRotAxis == RotAxis::XAxis && myRotation.x >= 290 && myRotation.x <= 350) {
            ExcivatorBucket = true;
            debugLog("load");
        }
        target->setLocalEulerAngles(myRotation);
    } else if (code == 12) {
        axisAngle() = clampTo(axisAngle() - step, minValue, maxValue);
        // Falling from 290.2 by 0.6 gives 289.6 and unloads. Negative angles change nothing, as
        // -20 is not taken as 340.
        if (myRotAxis == RotAxis::XAxis && myRotation.x >= 0 && myRotation.x < 290) {
            ExcivatorBucket = false;
            debugLog("Unload");
        }
        target->setLocalEulerAngles(myRotation);
    }
}

// Returns a reference into myRotation, so assigning to the result changes the stored angle.
float& RotatePosZ::axisAngle() {
    switch (myRotAxis) {
        case RotAxis::XAxis:
            return myRotation.x;
        case RotAxis::YAxis:
            return myRotation.y;
        case RotAxis::ZAxis:
            break;
    }
    return myRotation.z;
}

void RotatePosZ::describe(rs::TypeBuilder<RotatePosZ>& t) {
    t.field("speed", &RotatePosZ::speed);
    t.field("minValue", &RotatePosZ::minValue);
    t.field("maxValue", &RotatePosZ::maxValue);
    t.privateField("myRotation", &RotatePosZ::myRotation);
    t.field("target", &RotatePosZ::target);
    t.enumField("myRotAxis", &RotatePosZ::myRotAxis,
                {{"XAxis", RotAxis::XAxis}, {"YAxis", RotAxis::YAxis}, {"ZAxis", RotAxis::ZAxis}});
    t.classField("ExcivatorBucket", &ExcivatorBucket);
}

RAILSITE_SCRIPT(RotatePosZ)

}  // namespace railsite

// The loader arm with its counter-rotating bucket plate, on hold-button codes 1 to 4.
#include "machines/RotatePos1C.hpp"

#include <utility>

#include "machines/PointersController.hpp"

namespace railsite {

void RotatePos1C::start() {
    armRot = arm->localEulerAngles();
    plateRot = plate->localEulerAngles();
}

void RotatePos1C::update() {
    if (minArmAngle > maxArmAngle) std::swap(minArmAngle, maxArmAngle);
    if (minPlateAngle > maxPlateAngle) std::swap(minPlateAngle, maxPlateAngle);
    const int code = PointersController::counter;

    // A candidate outside the limits is refused whole, so the arm stops up to one step short.
    if (code == 1 || code == 2) {
        const float step = armSpeed * deltaTime();
        const float candidate = code == 1 ? armRot.z + step : armRot.z - step;
        if (minArmAngle <= candidate && candidate <= maxArmAngle) {
            armRot.z = candidate;
            // The plate keeps its attitude while the arm swings; its tilt limits are not asked.
            plateRot.z += code == 1 ? -step : step;
        }
    }
    if (code == 3 || code == 4) {
        const float step = plateSpeed * deltaTime();
        const float candidate = code == 3 ? plateRot.z + step : plateRot.z - step;
        if (minPlateAngle <= candidate && candidate <= maxPlateAngle) plateRot.z = candidate;
    }

    arm->setLocalEulerAngles(armRot);
    plate->setLocalEulerAngles(plateRot);
}

void RotatePos1C::describe(rs::TypeBuilder<RotatePos1C>& t) {
    t.field("arm", &RotatePos1C::arm);
    t.field("plate", &RotatePos1C::plate);
    t.privateField("armRot", &RotatePos1C::armRot);
    t.privateField("plateRot", &RotatePos1C::plateRot);
    t.field("armSpeed", &RotatePos1C::armSpeed);
    t.field("plateSpeed", &RotatePos1C::plateSpeed);
    t.field("minArmAngle", &RotatePos1C::minArmAngle);
    t.field("maxArmAngle", &RotatePos1C::maxArmAngle);
    t.field("minPlateAngle", &RotatePos1C::minPlateAngle);
    t.field("maxPlateAngle", &RotatePos1C::maxPlateAngle);
}

RAILSITE_SCRIPT(RotatePos1C)

}  // namespace railsite

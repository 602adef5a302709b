// The loader arm on hold-button codes 1 to 4: the arm swings and its bucket plate turns
// back by the same amount; the plate also tilts on its own.
#pragma once

#include "engine/math.hpp"
#include "engine/ref.hpp"
#include "engine/registry.hpp"
#include "engine/script.hpp"

namespace railsite {

class RotatePos1C : public rs::Script {
public:
    /// The loader arm.
    rs::Ref<rs::GameObject> arm;
    /// The bucket plate carried by the arm.
    rs::Ref<rs::GameObject> plate;
    /// Arm rate, degrees per second; also the plate's counter-rotation.
    float armSpeed = 0;
    /// Plate tilt rate, degrees per second.
    float plateSpeed = 0;
    /// Limits of the arm's Z angle, degrees.
    float minArmAngle = 0;
    float maxArmAngle = 0;
    /// Limits of the plate's Z angle for tilting, degrees.
    float minPlateAngle = 0;
    float maxPlateAngle = 0;

    void start() override;
    void update() override;

    static void describe(rs::TypeBuilder<RotatePos1C>& t);

private:
    // Stored Euler angles of the arm and the plate; only their Z ever changes.
    rs::Vec3 armRot{0, 0, 0};
    rs::Vec3 plateRot{0, 0, 0};
};

}  // namespace railsite

// A single-axis joint turned by hold-button codes 5 to 10, clamped to its limits.
#pragma once

#include "engine/math.hpp"
#include "engine/ref.hpp"
#include "engine/registry.hpp"
#include "engine/script.hpp"

namespace railsite {

class RotatePos1A : public rs::Script {
public:
    /// The axis this joint turns about; it also picks the codes it answers.
    enum class RotAxis { XAxis = 0, YAxis = 1, ZAxis = 2 };

    /// Turning rate, degrees per second.
    float speed = 0;
    /// Lower limit of the stored angle on the selected axis, degrees.
    float minValue = 0;
    /// Upper limit, degrees.
    float maxValue = 0;
    /// The joint that is turned.
    rs::Ref<rs::GameObject> target;
    /// The axis of this joint.
    RotAxis myRotAxis = RotAxis::XAxis;

    void start() override;
    void update() override;

    static void describe(rs::TypeBuilder<RotatePos1A>& t);

private:
    // The stored Euler angles written to the target; never wrapped, so limits compare as given.
    rs::Vec3 myRotation{0, 0, 0};
};

}  // namespace railsite

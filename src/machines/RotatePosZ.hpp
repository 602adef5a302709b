// A single-axis joint turned by hold-button codes 11 and 12; on the X axis it marks the
// excavator bucket as loaded or unloaded.
#pragma once

#include "engine/class_value.hpp"
#include "engine/math.hpp"
#include "engine/ref.hpp"
#include "engine/registry.hpp"
#include "engine/script.hpp"

namespace railsite {

class RotatePosZ : public rs::Script {
public:
    /// The axis this joint turns about.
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
    /// True while the excavator bucket counts as loaded.
    static inline rs::ClassValue<bool> ExcivatorBucket{false};

    void start() override;
    void update() override;

    static void describe(rs::TypeBuilder<RotatePosZ>& t);

private:
    float& axisAngle();

    // The stored Euler angles written to the target; never wrapped.
    rs::Vec3 myRotation{0, 0, 0};
};

}  // namespace railsite

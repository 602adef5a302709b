// Turns a wheel, a roller drum or a track sprocket as far as its object has rolled.
#pragma once

#include "engine/component.hpp"
#include "engine/math.hpp"
#include "engine/registry.hpp"

namespace rs {

/// Turns its object about `axis` (its own axes) by the distance the object has travelled over
/// `radius`, read from its own world position after every frame, so it turns with whatever
/// moved it: physics, a path follower or a script. Only travel across the axle counts (a
/// wheel does not turn when pushed along its axle), forward turns the top of the wheel ahead,
/// backward the other way. A shown object starts from where it is: moves while hidden do not
/// turn it. Visual only: it touches no collider or body.
class WheelSpin : public Component {
public:
    /// The axle, in the object's own axes.
    Vec3 axis{1, 0, 0};
    /// Rolling radius in world units.
    float radius = 0.5f;
    /// A steered wheel: it also turns about its parent's up axis (Y) by the front-wheel angle
    /// of the vehicle controller on its object or above it, so it points where the vehicle
    /// is steered. Its rotation is then the one it started with, turned by that angle and
    /// rolled about `axis`.
    bool steers = false;

    /// Degrees turned since the object was first shown (negative: backwards).
    float turned() const { return turned_; }

    void awake() override;
    void onEnable() override { known_ = false; }
    void lateUpdate() override;

    static void describe(TypeBuilder<WheelSpin>& t);

private:
    float steeringAngle() const;

    Quat rest_{1, 0, 0, 0};
    Vec3 last_{0, 0, 0};
    bool known_ = false;
    float turned_ = 0;
};

}  // namespace rs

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

    /// Degrees turned since the object was first shown (negative: backwards).
    float turned() const { return turned_; }

    void onEnable() override { known_ = false; }
    void lateUpdate() override;

    static void describe(TypeBuilder<WheelSpin>& t);

private:
    Vec3 last_{0, 0, 0};
    bool known_ = false;
    float turned_ = 0;
};

}  // namespace rs

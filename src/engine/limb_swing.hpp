// Swings an arm or a leg back and forth while its body walks, and lets it hang still when
// the body stands.
#pragma once

#include "engine/component.hpp"
#include "engine/math.hpp"
#include "engine/registry.hpp"

namespace rs {

/// Swings its object about `axis` (its own axes, through its origin: put the origin at the
/// shoulder or the hip) from the rotation it starts with. The swing follows the horizontal
/// speed of `body` (an object above it, or the object itself when unset): its width grows
/// with the speed up to `amplitude` degrees at `fullSpeed`, and it goes through one full
/// swing for every `stride` metres walked, so the limbs keep pace with the ground. When the
/// body stops, the swing dies away within about a second (`settle`: how quickly its width
/// follows the speed, per second) and the limb comes to rest where it began. `phase` (degrees)
/// sets limbs against each other: the left leg at 0, the right leg at 180, each arm opposite
/// its leg. Time scale 0 holds it. Visual only.
class LimbSwing : public Component {
public:
    /// Whose walking drives the swing; unset: the limb's own world movement.
    Ref<GameObject> body;
    /// The swing's pivot axis, in the limb's own axes.
    Vec3 axis{1, 0, 0};
    /// Widest swing, each way from rest, in degrees.
    float amplitude = 30;
    /// Horizontal speed (metres a second) at which the swing is widest.
    float fullSpeed = 2.5f;
    /// Metres walked per full swing (forward, back and forward again).
    float stride = 1.4f;
    float phase = 0;
    float settle = 6;

    /// The swing's angle from rest now, in degrees.
    float angle() const { return angle_; }

    void awake() override;
    void onEnable() override { known_ = false; }
    void lateUpdate() override;

    static void describe(TypeBuilder<LimbSwing>& t);

private:
    Quat rest_{1, 0, 0, 0};
    Vec3 last_{0, 0, 0};
    bool known_ = false;
    float speed_ = 0;  // the body's horizontal speed, averaged over a few frames
    float width_ = 0;  // the swing's current width, degrees
    float cycle_ = 0;  // where in the swing it is, degrees
    float angle_ = 0;
};

}  // namespace rs

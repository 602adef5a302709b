// Keeps a following camera in sight of what it follows.
#pragma once

#include "engine/component.hpp"
#include "engine/math.hpp"
#include "engine/registry.hpp"

namespace rs {

/// On a camera that follows from behind as a child of what it follows (a worker on foot): when
/// a solid collider stands between the parent, `lookHeight` above its origin, and the place the
/// camera rests at, the camera comes in along that line to `margin` before it, so the followed
/// one stays in sight; once the line is clear it is back at rest. It moves only itself, after
/// every frame's late ticks; triggers do not count.
class CameraBoom : public Component {
public:
    /// Height above the parent's origin that the camera keeps in sight, metres.
    float lookHeight = 1.5f;
    /// Room kept in front of what blocks the line, metres.
    float margin = 0.3f;
    /// The nearest the camera comes to that point, metres.
    float nearest = 0.8f;

    void awake() override;
    void lateUpdate() override;

    static void describe(TypeBuilder<CameraBoom>& t);

private:
    Vec3 rest_{0, 0, 0};
    bool pulledIn_ = false;
};

}  // namespace rs

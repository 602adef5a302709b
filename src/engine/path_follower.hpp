// Moves an object (a train, a walking character) along an authored path at a settable speed.
#pragma once

#include "engine/component.hpp"
#include "engine/math.hpp"
#include "engine/registry.hpp"

namespace rs {

/// Follows `points` (world positions) in order at `speed` units per scaled second while
/// switched on. The component's own switch is "switched on": scene content usually starts
/// it off, and scripts switch it on. Moves on frame ticks.
class PathFollower : public Component {
public:
    List<Vec3> points;
    float speed = 5;
    bool loop = false;
    /// Turn the object to face where it is going.
    bool faceDirection = true;

    void setSpeed(float s) { speed = s; }
    /// Pauses for `seconds` of scaled time; a negative value pauses with no time limit.
    void pause(float seconds = -1);
    void resume() { pausedFor_ = 0; paused_ = false; }
    bool paused() const { return paused_; }
    /// Index of the point the follower is heading for.
    int target() const { return target_; }
    /// True once the last point is reached on a path that does not loop.
    bool finished() const { return finished_; }

    void update() override;

    static void describe(TypeBuilder<PathFollower>& t);

private:
    int target_ = 0;
    bool paused_ = false;
    float pausedFor_ = 0;
    bool finished_ = false;
};

}  // namespace rs

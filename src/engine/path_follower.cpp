// Path following in scaled time, on frame ticks.
#include "engine/path_follower.hpp"

#include "engine/engine.hpp"
#include "engine/game_object.hpp"

namespace rs {

// Replaces any pause under way. A pause of 0 ends in the next update without costing any movement.
void PathFollower::pause(float seconds) {
    paused_ = true;
    pausedFor_ = seconds;
}

void PathFollower::update() {
    float dt = engine().deltaTime();
    if (paused_) {
        if (pausedFor_ < 0) return;
        pausedFor_ -= dt;
        if (pausedFor_ > 0) return;
        // Only the part of this frame after the pause ended moves the follower.
        dt = -pausedFor_;
        paused_ = false;
        pausedFor_ = 0;
    }
    if (finished_ || points.empty() || dt <= 0) return;
    GameObject& o = gameObject();
    float travel = speed * dt;
    // One frame may pass several points: with 0.5 units to travel and the goal 0.2 away, the
    // remaining 0.3 goes towards the next point, so corners cost no time.
    while (travel > 0 && !finished_) {
        const Vec3 here = o.position();
        const Vec3 goal = points.items()[static_cast<std::size_t>(target_)];
        const Vec3 d = goal - here;
        const float dist = glm::length(d);
        // Skipped when already at the goal, where there is no direction to face.
        if (dist > 1e-5f && faceDirection) o.lookAt(goal);
        if (dist <= travel) {
            o.setPosition(goal);
            travel -= dist;
            if (target_ + 1 < points.count()) {
                ++target_;
            } else if (loop) {
                target_ = 0;
            } else {
                finished_ = true;
            }
            // A looping path of one point would otherwise spin here forever, as no distance is
            // left to use up travel.
            if (dist < 1e-5f && points.count() == 1) break;
        } else {
            o.setPosition(here + d / dist * travel);
            travel = 0;
        }
    }
}

void PathFollower::describe(TypeBuilder<PathFollower>& t) {
    t.field("points", &PathFollower::points);
    t.field("speed", &PathFollower::speed);
    t.field("loop", &PathFollower::loop);
    t.field("faceDirection", &PathFollower::faceDirection);
    t.method("setSpeed", &PathFollower::setSpeed);
    t.method("pause", &PathFollower::pause);
    t.method("resume", &PathFollower::resume);
}

RAILSITE_COMPONENT(PathFollower)

}  // namespace rs

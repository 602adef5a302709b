// Drawn poses of moving bodies, between their last two physics-tick poses.
#include "desktop/body_smoother.hpp"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/game_object.hpp"

namespace railsite::desktop {

void BodySmoother::beginFrame(int ticks, float blend) {
    if (bodies_.size() > 2 * seenThisFrame_ + 16) forgetUnseen();
    ++frame_;
    ticks_ = ticks;
    blend_ = std::clamp(blend, 0.0f, 1.0f);
    seenThisFrame_ = 0;
}

BodySmoother::Pose BodySmoother::poseOf(const glm::mat4& world) {
    glm::mat3 axes(world);
    for (int i = 0; i < 3; ++i) {
        const float len = glm::length(axes[i]);
        if (len > 1e-8f) axes[i] /= len;
    }
    return Pose{glm::vec3(world[3]), glm::normalize(glm::quat_cast(axes))};
}

glm::mat4 BodySmoother::correction(const rs::GameObject& body, const glm::mat4& world) {
    const Pose now = poseOf(world);
    auto [it, added] = bodies_.try_emplace(&body);
    Body& b = it->second;
    ++seenThisFrame_;
    // New, a new object at a freed address, or back after being hidden: nothing to blend from.
    if (added || b.life != body.liveness() || b.seenFrame + 1 != frame_) {
        b.life = body.liveness();
        b.previousTick = now;
        b.lastSeen = now;
        b.seenFrame = frame_;
        return glm::mat4(1);
    }
    if (ticks_ > 0) {
        // The pose one tick before the latest, taking the frame's ticks as evenly spaced.
        const float back = static_cast<float>(ticks_ - 1) / static_cast<float>(ticks_);
        b.previousTick = Pose{glm::mix(b.lastSeen.position, now.position, back),
                              glm::slerp(b.lastSeen.rotation, now.rotation, back)};
    }
    b.lastSeen = now;
    b.seenFrame = frame_;

    const glm::vec3 p = glm::mix(b.previousTick.position, now.position, blend_);
    const glm::quat q = glm::slerp(b.previousTick.rotation, now.rotation, blend_);
    return glm::translate(glm::mat4(1), p) * glm::mat4_cast(q * glm::inverse(now.rotation)) *
           glm::translate(glm::mat4(1), -now.position);
}

void BodySmoother::forgetUnseen() {
    std::erase_if(bodies_, [this](const auto& entry) { return entry.second.seenFrame < frame_; });
}

}  // namespace railsite::desktop

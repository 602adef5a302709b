// Smooth drawing of bodies that physics moves: physics ticks at 50 a second while the screen
// may show 60 or more frames, so each moving body is drawn between its last two tick poses,
// as far along as Engine::physicsBlend() says. Its children move with it.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <unordered_map>

#include "engine/ref.hpp"

namespace rs {
class GameObject;
}

namespace railsite::desktop {

class BodySmoother {
public:
    /// Starts a frame: how many physics ticks the engine frame ran, and how far it now is
    /// between the last tick and the next (0 .. 1).
    void beginFrame(int ticks, float blend);
    /// The matrix that carries the body's world pose as physics left it to the pose it is
    /// drawn at; `world` is its world matrix now. Identity the first time a body is seen.
    glm::mat4 correction(const rs::GameObject& body, const glm::mat4& world);
    /// Forgets every body (a new scene was loaded).
    void clear() { bodies_.clear(); }
    std::size_t tracked() const { return bodies_.size(); }

private:
    struct Pose {
        glm::vec3 position{0};
        glm::quat rotation{1, 0, 0, 0};
    };
    struct Body {
        std::shared_ptr<rs::Liveness> life;
        Pose previousTick;  // where the tick before the latest one left it
        Pose lastSeen;      // where it was when the last frame was drawn
        unsigned long seenFrame = 0;
    };
    static Pose poseOf(const glm::mat4& world);
    void forgetUnseen();

    std::unordered_map<const rs::GameObject*, Body> bodies_;
    int ticks_ = 0;
    float blend_ = 0;
    unsigned long frame_ = 0;
    std::size_t seenThisFrame_ = 0;
};

}  // namespace railsite::desktop

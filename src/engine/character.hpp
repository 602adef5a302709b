// The on-foot character controller: walks the worker from the joysticks as a kinematic
// capsule that stands on the ground, stops at walls and steps over low edges, crouches by
// the game's crouch rule, and sets the walking and crouching parameters of his Animator.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/component.hpp"
#include "engine/physics.hpp"
#include "engine/registry.hpp"

namespace rs {

class Animator;

/// What the crouch rule is told on each movement step.
struct CrouchQuery {
    bool grounded;      // standing on something
    bool crouchAsked;   // Input::crouchHeld
    bool blockedAbove;  // while crouched: no room to stand up (false while standing)
    bool crouching;     // the crouch state so far
};

/// Decides the crouch state (true: crouch) on each movement step. The controller refuses to
/// stand up where the space above is blocked, whatever the rule says.
using CrouchRule = std::function<bool(const CrouchQuery&)>;

/// Walks its object: the left stick walks (y forward, x sideways to the right, +X), the right
/// stick's x turns. The object's origin is at the feet. The controller gives its object a
/// kinematic rigid body (adding one if there is none) so that its colliders report contacts.
class CharacterController : public Component, public PhysicsAction {
public:
    float height = 1.8f;
    float crouchHeight = 1.0f;
    float radius = 0.3f;
    /// m/s at full stick, standing and crouched.
    float walkSpeed = 2.5f;
    float crouchSpeed = 1.0f;
    /// Degrees a second at full right stick.
    float turnSpeed = 120;
    /// Highest edge walked up without stopping.
    float stepHeight = 0.3f;
    /// Animator booleans it sets (empty: not set).
    std::string walkParameter = "Walk";
    std::string crouchParameter = "Crouch";

    /// This controller's own rule; empty means the run-wide rule.
    CrouchRule crouchRule;

    /// Crouch while asked and on the ground; once crouched, stay down where standing is blocked.
    static bool defaultCrouchRule(const CrouchQuery& q);
    /// The rule of every controller without its own (empty: the default rule). The game
    /// installs its rule here.
    static void setRunCrouchRule(CrouchRule rule);

    ~CharacterController() override;

    bool isGrounded() const { return grounded_; }
    bool isCrouching() const { return crouching_; }
    bool isWalking() const { return walking_; }
    /// The collision height in use.
    float currentHeight() const { return crouching_ ? crouchHeight : height; }

    void start() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;
    void physicsStep(PhysicsWorld& world, float dt) override;

    static void describe(TypeBuilder<CharacterController>& t);

private:
    struct Shapes;
    Animator* animator() const;

    std::unique_ptr<Shapes> shapes_;
    bool acting_ = false;
    bool setUp_ = false;
    bool grounded_ = false;
    bool crouching_ = false;
    bool walking_ = false;
    float fallSpeed_ = 0;
};

}  // namespace rs

// Vectors, colours and rotations used across the engine; Euler angles are degrees.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace rs {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Quat = glm::quat;

/// An RGBA colour with components in [0, 1].
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const Color&) const = default;
};

/// Rotation from Euler degrees, applied Z, then X, then Y (the usual game-engine order).
Quat quatFromEuler(const Vec3& degrees);

/// Euler degrees of a rotation, each angle read back in [0, 360).
Vec3 eulerFromQuat(const Quat& q);

/// An angle in degrees brought into [0, 360).
float wrapDegrees(float degrees);

}  // namespace rs

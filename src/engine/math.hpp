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

namespace detail {
Quat quatFromEulerWorkedOut(const Vec3& degrees, Vec3& lastAngles, Quat& lastTurn);
}

/// Rotation from Euler degrees, applied Z, then X, then Y (the usual game-engine order).
/// Scripts that turn things mostly turn them by the same angles on every call: the last
/// answer is kept (inline, so that a caller reads it straight from where it is kept).
inline Quat quatFromEuler(const Vec3& degrees) {
    thread_local Vec3 lastAngles{0, 0, 0};
    thread_local Quat lastTurn{1, 0, 0, 0};
    if (degrees == lastAngles) return lastTurn;
    return detail::quatFromEulerWorkedOut(degrees, lastAngles, lastTurn);
}

/// Euler degrees of a rotation, each angle read back in [0, 360).
Vec3 eulerFromQuat(const Quat& q);

/// An angle in degrees brought into [0, 360).
float wrapDegrees(float degrees);

}  // namespace rs

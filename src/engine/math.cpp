// Euler conversions in the Z-X-Y order, with angles read back in [0, 360).
#include "engine/math.hpp"

#include <cmath>

namespace rs {

namespace {
constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;
}

float wrapDegrees(float degrees) {
    float w = std::fmod(degrees, 360.0f);
    if (w < 0) w += 360.0f;
    // fmod of a tiny negative value plus 360 can round to exactly 360.
    if (w >= 360.0f) w = 0.0f;
    return w;
}

namespace {
// Sine and cosine of half the angle; exactly (0, 1) for no turn, which is the common case
// (most turns are about one axis).
void halfTurn(float degrees, float& s, float& c) {
    if (degrees == 0) {
        s = 0;
        c = 1;
        return;
    }
    const float a = degrees * kDegToRad * 0.5f;
    s = std::sin(a);
    c = std::cos(a);
}
}  // namespace

namespace detail {
Quat quatFromEulerWorkedOut(const Vec3& d, Vec3& lastAngles, Quat& lastTurn) {
    // qy * qx * qz written out.
    float sx, cx, sy, cy, sz, cz;
    halfTurn(d.x, sx, cx);
    halfTurn(d.y, sy, cy);
    halfTurn(d.z, sz, cz);
    const float w = cy * cx, x = cy * sx, y = sy * cx, z = -sy * sx;  // qy * qx
    lastTurn = Quat(w * cz - z * sz, x * cz + y * sz, y * cz - x * sz, w * sz + z * cz);
    lastAngles = d;
    return lastTurn;
}
}  // namespace detail

Vec3 eulerFromQuat(const Quat& qIn) {
    const glm::mat3 m = glm::mat3_cast(glm::normalize(qIn));
    // m = Ry * Rx * Rz; column-major: m[col][row].
    const float sx = -m[2][1];
    float x, y, z;
    if (std::fabs(sx) < 0.9999f) {
        x = std::asin(sx);
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Gimbal lock: fold Z into Y.
        x = sx > 0 ? 1.5707963f : -1.5707963f;
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0;
    }
    auto snap = [](float deg) {
        // Readback noise of a few millionths would turn 0 into 359.99999.
        const float r = std::round(deg);
        return std::fabs(deg - r) < 1e-3f ? r : deg;
    };
    return {wrapDegrees(snap(x / kDegToRad)), wrapDegrees(snap(y / kDegToRad)),
            wrapDegrees(snap(z / kDegToRad))};
}

}  // namespace rs

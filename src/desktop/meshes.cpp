// Triangle lists of the primitives: a box, surfaces of revolution for the round ones, a plane.
#include "desktop/meshes.hpp"

#include <cmath>
#include <numbers>

namespace railsite::desktop {

namespace {

using Profile = std::vector<glm::vec2>;  // (radius, height) from the bottom up

// Every primitive is convex around the origin, so "outside" is away from it; each triangle
// is turned to face that way, and the slivers at the poles are left out.
void addOutward(std::vector<glm::vec3>& out, glm::vec3 a, glm::vec3 b, glm::vec3 c) {
    const glm::vec3 n = glm::cross(b - a, c - a);
    if (glm::dot(n, n) < 1e-12f) return;
    if (glm::dot(n, a + b + c) < 0) std::swap(b, c);
    out.insert(out.end(), {a, b, c});
}

std::vector<glm::vec3> revolve(const Profile& profile, int segments) {
    std::vector<glm::vec3> out;
    auto at = [&](glm::vec2 p, int j) {
        const float t = 2 * std::numbers::pi_v<float> * static_cast<float>(j % segments) / static_cast<float>(segments);
        return glm::vec3(p.x * std::cos(t), p.y, p.x * std::sin(t));
    };
    for (std::size_t i = 0; i + 1 < profile.size(); ++i)
        for (int j = 0; j < segments; ++j) {
            const glm::vec3 a = at(profile[i], j), b = at(profile[i], j + 1);
            const glm::vec3 c = at(profile[i + 1], j + 1), d = at(profile[i + 1], j);
            addOutward(out, a, b, c);
            addOutward(out, a, c, d);
        }
    return out;
}

// Half a sphere of radius 0.5 about height `centre`: from its pole at -0.5 to its equator
// (lower) or from its equator to its pole at +0.5 (upper).
void appendHemisphere(Profile& p, float centre, bool upper, int rings) {
    for (int i = 0; i <= rings; ++i) {
        float phi = std::numbers::pi_v<float> * 0.5f * static_cast<float>(i) / static_cast<float>(rings);
        if (upper) phi += std::numbers::pi_v<float> * 0.5f;
        p.push_back({0.5f * std::sin(phi), centre - 0.5f * std::cos(phi)});
    }
}

std::vector<glm::vec3> box() {
    std::vector<glm::vec3> out;
    for (int axis = 0; axis < 3; ++axis)
        for (float side : {-0.5f, 0.5f}) {
            const int u = (axis + 1) % 3, v = (axis + 2) % 3;
            glm::vec3 corner[4];
            const float us[4] = {-0.5f, 0.5f, 0.5f, -0.5f}, vs[4] = {-0.5f, -0.5f, 0.5f, 0.5f};
            for (int k = 0; k < 4; ++k) {
                corner[k][axis] = side;
                corner[k][u] = us[k];
                corner[k][v] = vs[k];
            }
            addOutward(out, corner[0], corner[1], corner[2]);
            addOutward(out, corner[0], corner[2], corner[3]);
        }
    return out;
}

std::vector<glm::vec3> plane() {
    const glm::vec3 a(-0.5f, 0, -0.5f), b(0.5f, 0, -0.5f), c(0.5f, 0, 0.5f), d(-0.5f, 0, 0.5f);
    // Counter-clockwise from above (+Y), then the same square facing down.
    return {a, d, c, a, c, b, a, b, c, a, c, d};
}

std::vector<glm::vec3> shape(MeshKind kind) {
    // Few facets: the flat-shaded look wants them, and a software renderer shades every vertex.
    constexpr int kSegments = 16;
    switch (kind) {
        case MeshKind::Box:
            return box();
        case MeshKind::Plane:
            return plane();
        case MeshKind::Cylinder:
            return revolve({{0, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {0, 0.5f}}, kSegments);
        case MeshKind::Sphere: {
            Profile p;
            appendHemisphere(p, 0, false, 4);
            appendHemisphere(p, 0, true, 4);
            return revolve(p, kSegments);
        }
        case MeshKind::Capsule: {
            // Built 2 tall, ends about y = -0.5 and +0.5, then each vertex is told its end.
            Profile p;
            appendHemisphere(p, -0.5f, false, 4);
            appendHemisphere(p, 0.5f, true, 4);
            return revolve(p, kSegments);
        }
    }
    return box();
}

}  // namespace

std::optional<MeshKind> meshKindFromName(std::string_view name) {
    for (int k = 0; k < kMeshKinds; ++k)
        if (name == meshKindName(static_cast<MeshKind>(k))) return static_cast<MeshKind>(k);
    return std::nullopt;
}

const char* meshKindName(MeshKind kind) {
    switch (kind) {
        case MeshKind::Box:
            return "box";
        case MeshKind::Cylinder:
            return "cylinder";
        case MeshKind::Sphere:
            return "sphere";
        case MeshKind::Plane:
            return "plane";
        case MeshKind::Capsule:
            return "capsule";
    }
    return "box";
}

std::vector<MeshVertex> buildMesh(MeshKind kind) {
    const std::vector<glm::vec3> triangles = shape(kind);
    std::vector<MeshVertex> out;
    out.reserve(triangles.size());
    for (std::size_t i = 0; i + 2 < triangles.size(); i += 3) {
        const glm::vec3 n =
            glm::normalize(glm::cross(triangles[i + 1] - triangles[i], triangles[i + 2] - triangles[i]));
        for (std::size_t j = i; j < i + 3; ++j) {
            const glm::vec3& v = triangles[j];
            if (kind != MeshKind::Capsule) {
                out.push_back(MeshVertex{glm::vec4(v, 0.0f), n});
                continue;
            }
            const float end = v.y > 0 ? 1.0f : -1.0f;
            out.push_back(MeshVertex{glm::vec4(v.x, v.y - 0.5f * end, v.z, end), n});
        }
    }
    return out;
}

}  // namespace railsite::desktop

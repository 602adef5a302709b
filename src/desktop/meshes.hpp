// The primitive meshes a MeshRenderer can name, generated once as plain triangle lists.
//
// Sizes match the physics shapes of a collider of size 1: each primitive fills the 1×1×1 cube
// centred on the origin, scaled by its object. The cylinder stands along +Y; the plane is 1×1
// in X and Z at y = 0, seen from both sides; the capsule keeps round ends under any scale,
// of radius min(max(sx, sz), sy) / 2 (so unscaled it is a ball, at scale (1, 2, 1) a pill).
#pragma once

#include <array>
#include <glm/glm.hpp>
#include <optional>
#include <string_view>
#include <vector>

namespace railsite::desktop {

enum class MeshKind { Box, Cylinder, Sphere, Plane, Capsule };
inline constexpr int kMeshKinds = 5;

/// The kind a MeshRenderer's `mesh` names ("box", "cylinder", ...), or nothing when unknown.
std::optional<MeshKind> meshKindFromName(std::string_view name);

/// The name content uses for a kind.
const char* meshKindName(MeshKind kind);

/// One corner of a triangle. `position.w` is 0, or for the capsule which end the vertex
/// belongs to (-1 bottom, +1 top): its position is then on a ball of radius 0.5 about that
/// end's centre, and the renderer places the ends by the object's scale. `normal` is the
/// triangle's own (flat shading), facing out.
struct MeshVertex {
    glm::vec4 position;
    glm::vec3 normal;
};

/// The mesh's triangles, three vertices each, counter-clockwise seen from outside.
std::vector<MeshVertex> buildMesh(MeshKind kind);

}  // namespace railsite::desktop

// The primitive meshes: every triangle faces outwards (else culling hides it) and each shape
// fills the unit cube that the physics shapes fill.
#include "desktop/meshes.hpp"

#include <gtest/gtest.h>

using railsite::desktop::buildMesh;
using railsite::desktop::kMeshKinds;
using railsite::desktop::MeshKind;
using railsite::desktop::meshKindFromName;
using railsite::desktop::meshKindName;

namespace {

using railsite::desktop::MeshVertex;

// A vertex as drawn at scale (1, 2, 1) for the capsule (its end lifts it by half a unit, as
// the renderer's shader does), unscaled for the rest.
glm::vec3 drawn(const MeshVertex& v) { return glm::vec3(v.position) + glm::vec3(0, 0.5f * v.position.w, 0); }

}  // namespace

TEST(Meshes, EveryKindIsNamedAsContentNamesIt) {
    for (int k = 0; k < kMeshKinds; ++k) {
        const auto kind = static_cast<MeshKind>(k);
        EXPECT_EQ(meshKindFromName(meshKindName(kind)), kind);
    }
    EXPECT_EQ(meshKindFromName("Box"), std::nullopt);
    EXPECT_EQ(meshKindFromName("cube"), std::nullopt);
}

TEST(Meshes, TrianglesFaceOutwardsAndFillTheirBox) {
    for (MeshKind kind : {MeshKind::Box, MeshKind::Cylinder, MeshKind::Sphere, MeshKind::Capsule}) {
        SCOPED_TRACE(meshKindName(kind));
        const auto mesh = buildMesh(kind);
        ASSERT_FALSE(mesh.empty());
        ASSERT_EQ(mesh.size() % 3, 0u);
        glm::vec3 lo(1e9f), hi(-1e9f);
        for (std::size_t i = 0; i < mesh.size(); i += 3) {
            const glm::vec3 a = drawn(mesh[i]), b = drawn(mesh[i + 1]), c = drawn(mesh[i + 2]);
            const glm::vec3 n = glm::cross(b - a, c - a);
            // Convex around the origin: outward means away from it.
            ASSERT_GT(glm::dot(n, a + b + c), 0) << "triangle " << i / 3 << " faces inwards";
            // Each corner carries the face's own normal, which shading relies on.
            for (std::size_t j = i; j < i + 3; ++j)
                ASSERT_GT(glm::dot(mesh[j].normal, glm::normalize(n)), 0.9999f) << "vertex " << j;
            for (const auto& p : {a, b, c}) {
                lo = glm::min(lo, p);
                hi = glm::max(hi, p);
            }
        }
        const glm::vec3 half = kind == MeshKind::Capsule ? glm::vec3(0.5f, 1, 0.5f) : glm::vec3(0.5f);
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_NEAR(lo[axis], -half[axis], 1e-5f);
            EXPECT_NEAR(hi[axis], half[axis], 1e-5f);
        }
    }
}

TEST(Meshes, CapsuleVerticesKnowTheirEnd) {
    for (const MeshVertex& m : buildMesh(MeshKind::Capsule)) {
        const glm::vec4& v = m.position;
        ASSERT_TRUE(v.w == 1 || v.w == -1);
        // On a ball of radius 0.5 about its end's centre, on that end's side of it.
        EXPECT_NEAR(glm::length(glm::vec3(v)), 0.5f, 1e-5f);
        EXPECT_GE(v.y * v.w, -1e-6f);
    }
}

TEST(Meshes, PlaneIsSeenFromAboveAndBelow) {
    const auto mesh = buildMesh(MeshKind::Plane);
    int up = 0, down = 0;
    for (std::size_t i = 0; i < mesh.size(); i += 3) {
        const glm::vec3 n = glm::cross(glm::vec3(mesh[i + 1].position - mesh[i].position),
                                       glm::vec3(mesh[i + 2].position - mesh[i].position));
        (n.y > 0 ? up : down) += 1;
        for (int j = 0; j < 3; ++j) EXPECT_EQ(mesh[i + j].position.y, 0);
    }
    EXPECT_EQ(up, 2);
    EXPECT_EQ(down, 2);
}

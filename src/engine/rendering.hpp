// What the renderer draws: primitive meshes with their own material, and cameras.
#pragma once

#include <string>

#include "engine/assets.hpp"
#include "engine/component.hpp"
#include "engine/registry.hpp"

namespace rs {

/// Whether `name` is one of the primitive meshes: box, cylinder, sphere, plane, capsule.
bool isPrimitiveMesh(const std::string& name);
/// "" for a primitive mesh's name, else a content fault's message.
std::string checkMeshName(const std::string& name);

/// A primitive mesh drawn in the object's own colour. Each renderer owns its material, so
/// setting its colour changes only this object.
class MeshRenderer : public Component {
public:
    /// "box", "cylinder", "sphere", "plane" or "capsule".
    std::string mesh = "box";
    Material material{"", Color{0.8f, 0.8f, 0.8f, 1}};

    /// Sets the colour of this object's own material.
    void setColor(const Color& c) { material.color = c; }
    Color color() const { return material.color; }
    /// Swaps in another material (its colour is copied; later colour changes stay local).
    void setMaterial(const Material& m) { material = m; }

    static void describe(TypeBuilder<MeshRenderer>& t);
};

/// A camera. The one that renders is the shown, enabled camera with the highest depth.
class Camera : public Component {
public:
    float depth = 0;
    float fieldOfView = 60;
    Color background{0.55f, 0.75f, 0.95f, 1};

    static void describe(TypeBuilder<Camera>& t);
};

/// Direction of the sun for flat shading (one per scene is enough).
class Light : public Component {
public:
    Vec3 direction{-0.4f, -1.0f, -0.3f};
    float ambient = 0.35f;

    static void describe(TypeBuilder<Light>& t);
};

}  // namespace rs

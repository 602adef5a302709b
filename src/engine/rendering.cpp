// Renderer, camera and light fields.
#include "engine/rendering.hpp"

namespace rs {

bool isPrimitiveMesh(const std::string& name) {
    return name == "box" || name == "cylinder" || name == "sphere" || name == "plane" || name == "capsule";
}

std::string checkMeshName(const std::string& name) {
    if (isPrimitiveMesh(name)) return "";
    return "names the unknown mesh \"" + name + "\" (the meshes are box, cylinder, sphere, plane and capsule)";
}

void MeshRenderer::describe(TypeBuilder<MeshRenderer>& t) {
    t.field("mesh", &MeshRenderer::mesh, &checkMeshName);
    t.field("material", &MeshRenderer::material);
}

void Camera::describe(TypeBuilder<Camera>& t) {
    t.field("depth", &Camera::depth);
    t.field("fieldOfView", &Camera::fieldOfView);
    t.field("background", &Camera::background);
}

void Light::describe(TypeBuilder<Light>& t) {
    t.field("direction", &Light::direction);
    t.field("ambient", &Light::ambient);
}

RAILSITE_COMPONENT(MeshRenderer)
RAILSITE_COMPONENT(Camera)
RAILSITE_COMPONENT(Light)

}  // namespace rs

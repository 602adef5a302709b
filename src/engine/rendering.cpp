// Renderer, camera and light fields.
#include "engine/rendering.hpp"

#include <array>
#include <utility>

namespace rs {

namespace {
// Translates surfaces to and from their names, checks mesh names and declares which renderer,
// camera and light fields content may set. Both surface lookups scan this one table, so the two
// directions agree. The registrations at the end run each describe during static initialization.
constexpr std::array<std::pair<Surface, const char*>, 9> kSurfaceNames{{
    {Surface::Plain, "plain"},
    {Surface::Grass, "grass"},
    {Surface::Gravel, "gravel"},
    {Surface::Earth, "earth"},
    {Surface::Rock, "rock"},
    {Surface::Wood, "wood"},
    {Surface::Steel, "steel"},
    {Surface::Concrete, "concrete"},
    {Surface::Water, "water"},
}};
}  // namespace

std::optional<Surface> surfaceFromName(std::string_view name) {
    for (const auto& [s, n] : kSurfaceNames)
        if (name == n) return s;
    // Matching is exact and case-sensitive: "grass" is found, "Grass" ends here.
    return std::nullopt;
}

const char* surfaceName(Surface s) {
    for (const auto& [k, n] : kSurfaceNames)
        if (k == s) return n;
    // Reached for a value outside the table, so callers get a usable string, never null.
    return "plain";
}

bool isPrimitiveMesh(const std::string& name) {
    return name == "box" || name == "cylinder" || name == "sphere" || name == "plane" || name == "capsule";
}

std::string checkMeshName(const std::string& name) {
    if (isPrimitiveMesh(name)) return "";
    return "names the unknown mesh \"" + name + "\" (the meshes are box, cylinder, sphere, plane and capsule)";
}

void MeshRenderer::describe(TypeBuilder<MeshRenderer>& t) {
    // A refused name such as "cone" leaves mesh at its earlier value.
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

// The class name as spelled here becomes the registry key.
RAILSITE_COMPONENT(MeshRenderer)
RAILSITE_COMPONENT(Camera)
RAILSITE_COMPONENT(Light)

}  // namespace rs

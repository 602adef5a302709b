// What one frame shows, gathered in a single walk over the loaded scene: the mesh instances
// by kind, the camera that renders, the sun, the widgets in drawing order and the sounds
// that play. Only objects shown in the scene count; switched-off components count for nothing.
#pragma once

#include <array>
#include <cstdint>
#include <glm/glm.hpp>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "desktop/meshes.hpp"
#include "app/widget_input.hpp"
#include "engine/audio.hpp"
#include "engine/particles.hpp"
#include "engine/rendering.hpp"
#include "engine/scene.hpp"
#include "engine/ui.hpp"

namespace railsite::desktop {

class BodySmoother;

/// One drawn copy of a mesh, laid out as the renderer's instance buffer wants it.
struct MeshInstance {
    glm::mat4 model;
    glm::vec4 color;
    /// x: the material's surface (rs::Surface as a number); the rest is unused.
    glm::vec4 shade{0};
};

/// Where the frame is seen from. The world is drawn as its scripts expect: looking along an
/// object's forward (+Z) with +Y up, +X is on the right.
struct ViewPoint {
    glm::mat4 view{1};
    glm::mat4 projection{1};
    glm::vec3 eye{0};
    rs::Color background{0.55f, 0.75f, 0.95f, 1};
    /// The scene's camera that renders, or null for the default view.
    const rs::Camera* camera = nullptr;
};

/// The flat-shading light.
struct Sun {
    glm::vec3 direction{-0.4f, -1.0f, -0.3f};
    float ambient = 0.35f;
};

/// Solid instances in the order to draw them: nearest the eye first, so the depth test turns
/// away what they hide before it is shaded (a software renderer shades every pixel that
/// passes). Ordered by the distance to an instance's centre plus its half diagonal, so a big
/// ground under everything comes after what stands on it; equals keep their order. `keys` is
/// scratch kept by the caller, so a steady frame allocates nothing.
void nearestFirst(const std::vector<MeshInstance>& in, const glm::vec3& eye, std::vector<MeshInstance>& out,
                  std::vector<std::pair<float, std::uint32_t>>& keys);

class FrameView;

/// What a frame's 3D view is drawn from (its instances, view, sun and tint, at a size), kept
/// to tell whether a frame would draw the very same picture as the one recorded.
class ViewRecord {
public:
    /// Whether `frame` at this size shows exactly what was recorded.
    bool sameAs(const FrameView& frame, int width, int height) const;
    void record(const FrameView& frame, int width, int height);
    /// Nothing recorded (the picture was lost).
    void clear() { valid_ = false; }

private:
    bool valid_ = false;
    int width_ = 0, height_ = 0;
    std::array<std::vector<MeshInstance>, kMeshKinds> opaque_, translucent_;
    glm::mat4 view_{1}, projection_{1};
    glm::vec3 eye_{0};
    glm::vec4 background_{0}, tint_{0};
    glm::vec4 sun_{0};  // direction, ambient
    std::vector<Rect> solidWidgets_;
};

class FrameView {
public:
    FrameView();

    /// Walks the scene. `smoother` (may be null) places moving bodies between physics ticks;
    /// `aspect` is the drawing area's width over its height. `everyMesh` also draws the
    /// meshes of hidden objects (the bench's upper bound); nothing else of them counts.
    void gather(const rs::Scene& scene, BodySmoother* smoother, float aspect, bool everyMesh = false);

    /// Opaque instances by mesh kind, then the see-through ones (colour alpha below 1).
    std::array<std::vector<MeshInstance>, kMeshKinds> opaque, translucent;
    /// Shown, switched-on widgets, lowest `order` first (tree order among equals).
    std::vector<rs::Widget*> widgets;
    /// Shown, switched-on audio sources that are playing.
    std::vector<rs::AudioSource*> sounds;
    ViewPoint view;
    Sun sun;

    /// Plain see-through panels over the whole window, drawn first (a menu's or pause
    /// panel's dimming), folded into the 3D view: it is drawn as scene * tint.a + tint.rgb,
    /// which gives the same picture as blending each panel over it, without filling the
    /// window again per panel (the dearest thing on a software renderer). An opaque one
    /// leaves nothing of the scene to draw (tint.a 0).
    glm::vec4 tint{0, 0, 0, 1};
    /// How many widgets at the start of `widgets` are folded into `tint` (not drawn again).
    std::size_t backdrops = 0;
    /// Parts of the window the widgets will cover with solid colour (shares of its width and
    /// height, 0, 0 top left; WidgetPainter::solidAreas): the 3D view leaves them unshaded.
    std::vector<Rect> solidWidgets;
    /// Works out `tint` and `backdrops` for this window; call after gather().
    void foldBackdrops(const ScreenLayout& screen);

    std::size_t instanceCount() const;
    /// Particles drawn this frame (as camera-facing planes among the see-through instances).
    std::size_t particleCount() const { return particleCount_; }

    /// Camera matrices from a world pose: +X right, +Y up, +Z forward.
    static glm::mat4 viewFromPose(const glm::mat4& world);
    /// Camera matrices for an eye looking at a point, +Y up.
    static glm::mat4 viewLookingAt(const glm::vec3& eye, const glm::vec3& target);

private:
    void visit(const rs::GameObject& o, const glm::mat4& parentWorld, const glm::mat4& correction, bool shown);
    void chooseDefaultView();
    void addParticles();

    BodySmoother* smoother_ = nullptr;
    bool everyMesh_ = false;
    const rs::ComponentType* meshType_;
    const rs::ComponentType* cameraType_;
    const rs::ComponentType* lightType_;
    const rs::ComponentType* bodyType_;
    const rs::ComponentType* audioType_;
    const rs::ComponentType* particleType_;
    std::vector<const rs::ParticleSystem*> particleSystems_;
    std::size_t particleCount_ = 0;
    std::array<const rs::ComponentType*, 8> widgetTypes_;
    const rs::Camera* bestCamera_ = nullptr;
    glm::mat4 bestCameraWorld_{1};
    bool sunFound_ = false;
    std::set<std::string> unknownMeshes_;  // each reported once
};

}  // namespace railsite::desktop

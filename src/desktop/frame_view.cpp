// The walk over the scene that fills a FrameView, and the camera matrices.
#include "desktop/frame_view.hpp"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <iostream>
#include <typeindex>

#include "desktop/body_smoother.hpp"
#include "engine/physics.hpp"
#include "engine/registry.hpp"

namespace railsite::desktop {

namespace {

constexpr float kNear = 0.1f;
constexpr float kFar = 2000.0f;

// A camera's field of view spans the shorter side of the drawing area. Held upright, a phone
// sees across its width what it sees from top to bottom lying down, instead of a narrow
// upright slice of that view with the machine's work off either side.
float verticalFieldOfView(float degrees, float aspect) {
    const float across = glm::radians(std::clamp(degrees, 1.0f, 179.0f));
    if (aspect >= 1 || aspect <= 0) return across;
    return std::min(2 * std::atan(std::tan(across / 2) / aspect), glm::radians(170.0f));
}

template <class T>
const rs::ComponentType* typeOf() {
    return rs::Registry::get().find(std::type_index(typeid(T)));
}

glm::mat4 viewFromAxes(const glm::vec3& eye, const glm::vec3& right, const glm::vec3& up, const glm::vec3& fwd) {
    // Rows: right, up and backward. With +X on the right of a +Z forward this is a mirror
    // of the usual right-handed view, so front faces come out clockwise on the screen.
    glm::mat4 v(1);
    for (int i = 0; i < 3; ++i) {
        v[i][0] = right[i];
        v[i][1] = up[i];
        v[i][2] = -fwd[i];
    }
    v[3][0] = -glm::dot(right, eye);
    v[3][1] = -glm::dot(up, eye);
    v[3][2] = glm::dot(fwd, eye);
    return v;
}

glm::mat4 viewFromForward(const glm::vec3& eye, glm::vec3 fwd, const glm::vec3& upHint) {
    fwd = glm::normalize(fwd);
    glm::vec3 right = glm::cross(upHint, fwd);
    if (glm::dot(right, right) < 1e-10f) right = glm::cross(glm::vec3(0, 0, 1), fwd);  // looking straight up or down
    right = glm::normalize(right);
    return viewFromAxes(eye, right, glm::cross(fwd, right), fwd);
}

}  // namespace

void nearestFirst(const std::vector<MeshInstance>& in, const glm::vec3& eye, std::vector<MeshInstance>& out,
                  std::vector<std::pair<float, std::uint32_t>>& keys) {
    keys.clear();
    for (std::size_t i = 0; i < in.size(); ++i) {
        const glm::mat4& m = in[i].model;
        // The unit cube's half diagonal, scaled: sqrt of the sum of the axes' squared lengths, halved.
        const float halfDiagonal =
            0.5f * std::sqrt(glm::dot(glm::vec3(m[0]), glm::vec3(m[0])) + glm::dot(glm::vec3(m[1]), glm::vec3(m[1])) +
                             glm::dot(glm::vec3(m[2]), glm::vec3(m[2])));
        keys.emplace_back(glm::length(glm::vec3(m[3]) - eye) + halfDiagonal, static_cast<std::uint32_t>(i));
    }
    std::sort(keys.begin(), keys.end());  // the index breaks ties
    out.clear();
    for (const auto& key : keys) out.push_back(in[key.second]);
}

namespace {

bool sameInstances(const std::vector<MeshInstance>& a, const std::vector<MeshInstance>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].model != b[i].model || a[i].color != b[i].color || a[i].shade != b[i].shade) return false;
    return true;
}

glm::vec4 backgroundOf(const ViewPoint& v) { return {v.background.r, v.background.g, v.background.b, v.background.a}; }

}  // namespace

bool ViewRecord::sameAs(const FrameView& frame, int width, int height) const {
    if (!valid_ || width != width_ || height != height_) return false;
    if (frame.view.view != view_ || frame.view.projection != projection_ || frame.view.eye != eye_ ||
        backgroundOf(frame.view) != background_ || frame.tint != tint_ ||
        glm::vec4(frame.sun.direction, frame.sun.ambient) != sun_)
        return false;
    if (frame.solidWidgets.size() != solidWidgets_.size() ||
        !std::equal(frame.solidWidgets.begin(), frame.solidWidgets.end(), solidWidgets_.begin(),
                    [](const Rect& a, const Rect& b) { return a.min == b.min && a.max == b.max; }))
        return false;
    for (int k = 0; k < kMeshKinds; ++k)
        if (!sameInstances(frame.opaque[k], opaque_[k]) || !sameInstances(frame.translucent[k], translucent_[k]))
            return false;
    return true;
}

void ViewRecord::record(const FrameView& frame, int width, int height) {
    valid_ = true;
    width_ = width;
    height_ = height;
    opaque_ = frame.opaque;
    translucent_ = frame.translucent;
    view_ = frame.view.view;
    projection_ = frame.view.projection;
    eye_ = frame.view.eye;
    background_ = backgroundOf(frame.view);
    tint_ = frame.tint;
    sun_ = glm::vec4(frame.sun.direction, frame.sun.ambient);
    solidWidgets_ = frame.solidWidgets;
}

FrameView::FrameView()
    : meshType_(typeOf<rs::MeshRenderer>()),
      cameraType_(typeOf<rs::Camera>()),
      lightType_(typeOf<rs::Light>()),
      bodyType_(typeOf<rs::RigidBody>()),
      audioType_(typeOf<rs::AudioSource>()),
      particleType_(typeOf<rs::ParticleSystem>()),
      widgetTypes_{typeOf<rs::Text>(),       typeOf<rs::Image>(),  typeOf<rs::Button>(),
                   typeOf<rs::HoldButton>(), typeOf<rs::DriveButton>(), typeOf<rs::Slider>(), typeOf<rs::Joystick>(),
                   typeOf<rs::SteeringWheel>()} {}

glm::mat4 FrameView::viewFromPose(const glm::mat4& world) {
    return viewFromForward(glm::vec3(world[3]), glm::vec3(world[2]), glm::vec3(world[1]));
}

glm::mat4 FrameView::viewLookingAt(const glm::vec3& eye, const glm::vec3& target) {
    return viewFromForward(eye, target - eye, glm::vec3(0, 1, 0));
}

std::size_t FrameView::instanceCount() const {
    std::size_t n = 0;
    for (int k = 0; k < kMeshKinds; ++k) n += opaque[k].size() + translucent[k].size();
    return n;
}

void FrameView::gather(const rs::Scene& scene, BodySmoother* smoother, float aspect, bool everyMesh) {
    smoother_ = smoother;
    everyMesh_ = everyMesh;
    for (auto& list : opaque) list.clear();
    for (auto& list : translucent) list.clear();
    widgets.clear();
    sounds.clear();
    particleSystems_.clear();
    particleCount_ = 0;
    tint = glm::vec4(0, 0, 0, 1);
    backdrops = 0;
    sun = Sun{};
    sunFound_ = false;
    bestCamera_ = nullptr;

    for (const auto& root : scene.roots()) visit(*root, glm::mat4(1), glm::mat4(1), true);

    // By order, tree order among equals. An insertion sort: the list is short, mostly in order
    // already, and std::stable_sort would take a buffer from the heap every frame.
    for (std::size_t i = 1; i < widgets.size(); ++i) {
        rs::Widget* w = widgets[i];
        std::size_t j = i;
        for (; j > 0 && widgets[j - 1]->order > w->order; --j) widgets[j] = widgets[j - 1];
        widgets[j] = w;
    }

    if (bestCamera_) {
        view.camera = bestCamera_;
        view.view = viewFromPose(bestCameraWorld_);
        view.eye = glm::vec3(bestCameraWorld_[3]);
        view.background = bestCamera_->background;
        view.projection = glm::perspective(verticalFieldOfView(bestCamera_->fieldOfView, aspect), aspect, kNear, kFar);
    } else {
        chooseDefaultView();
        view.projection = glm::perspective(verticalFieldOfView(60.0f, aspect), aspect, kNear, kFar);
    }
    addParticles();
}

// Each particle is a plane turned to face the eye, so a puff looks the same from anywhere.
void FrameView::addParticles() {
    if (particleSystems_.empty()) return;
    const glm::mat4 camWorld = glm::inverse(view.view);
    // The view's rows are right, up and backward (see viewFromAxes).
    const glm::vec3 right(view.view[0][0], view.view[1][0], view.view[2][0]);
    const glm::vec3 up(view.view[0][1], view.view[1][1], view.view[2][1]);
    const glm::vec3 eye(camWorld[3]);
    auto& planes = translucent[static_cast<int>(MeshKind::Plane)];
    // Puffs of dust and spray are not shaded: the colour is divided by the light the mesh
    // shader will give the plane, so it comes out as authored.
    glm::vec3 sunDir = sun.direction;
    sunDir = glm::dot(sunDir, sunDir) > 1e-12f ? glm::normalize(sunDir) : glm::vec3(0, -1, 0);
    const float ambient = glm::clamp(sun.ambient, 0.0f, 1.0f);
    for (const rs::ParticleSystem* ps : particleSystems_) {
        for (const rs::ParticleSystem::Particle& p : ps->particles()) {
            const float s = ps->sizeOf(p);
            const rs::Color c = ps->colorOf(p);
            if (s <= 0 || c.a <= 0.004f) continue;
            glm::vec3 toEye = eye - p.position;
            const float d = glm::length(toEye);
            toEye = d > 1e-5f ? toEye / d : -glm::cross(right, up);
            glm::mat4 m(1);
            m[0] = glm::vec4(right * s, 0);
            m[1] = glm::vec4(toEye * s, 0);  // the plane's normal
            m[2] = glm::vec4(up * s, 0);
            m[3] = glm::vec4(p.position, 1);
            const float light = std::max(ambient + (1 - ambient) * std::max(glm::dot(toEye, -sunDir), 0.0f), 0.05f);
            planes.push_back(MeshInstance{m, glm::vec4(glm::vec3(c.r, c.g, c.b) / light, c.a), glm::vec4(0)});
            ++particleCount_;
        }
    }
}

void FrameView::visit(const rs::GameObject& o, const glm::mat4& parentWorld, const glm::mat4& correction, bool shown) {
    shown = shown && o.activeSelf();
    if (!shown && !everyMesh_) return;
    const glm::mat4 world = parentWorld * glm::translate(glm::mat4(1), o.localPosition()) *
                            glm::mat4_cast(o.localRotation()) * glm::scale(glm::mat4(1), o.localScale());
    glm::mat4 corr = correction;

    const rs::MeshRenderer* mesh = nullptr;
    for (const auto& c : o.components()) {
        if (!c->enabled()) continue;
        const rs::ComponentType* t = &c->type();
        if (t == meshType_) {
            mesh = static_cast<const rs::MeshRenderer*>(c.get());
        } else if (!shown) {
            continue;
        } else if (t == bodyType_) {
            // A body physics moves is drawn between ticks; its own drawn pose replaces any
            // parent's, since physics places it in the world directly.
            if (smoother_ && !static_cast<const rs::RigidBody*>(c.get())->isKinematic)
                corr = smoother_->correction(o, world);
        } else if (t == cameraType_) {
            auto* cam = static_cast<const rs::Camera*>(c.get());
            if (!bestCamera_ || cam->depth > bestCamera_->depth) bestCamera_ = cam;
        } else if (t == lightType_) {
            if (!sunFound_) {
                auto* light = static_cast<const rs::Light*>(c.get());
                sun = Sun{light->direction, light->ambient};
                sunFound_ = true;
            }
        } else if (t == particleType_) {
            auto* ps = static_cast<const rs::ParticleSystem*>(c.get());
            if (!ps->particles().empty()) particleSystems_.push_back(ps);
        } else if (t == audioType_) {
            auto* source = static_cast<rs::AudioSource*>(c.get());
            if (source->isPlaying()) sounds.push_back(source);
        } else if (std::find(widgetTypes_.begin(), widgetTypes_.end(), t) != widgetTypes_.end()) {
            widgets.push_back(static_cast<rs::Widget*>(c.get()));
        }
    }
    const glm::mat4 drawn = corr * world;
    if (bestCamera_ && &bestCamera_->gameObject() == &o) bestCameraWorld_ = drawn;

    if (mesh) {
        auto kind = meshKindFromName(mesh->mesh);
        if (!kind) {
            if (unknownMeshes_.insert(mesh->mesh).second)
                std::cerr << "railsite: object '" << o.path() << "' names an unknown mesh '" << mesh->mesh
                          << "'; it is drawn as a box\n";
            kind = MeshKind::Box;
        }
        const rs::Color& c = mesh->material.color;
        auto& list = c.a < 0.999f ? translucent : opaque;
        list[static_cast<int>(*kind)].push_back(MeshInstance{
            drawn, glm::vec4(c.r, c.g, c.b, c.a), glm::vec4(static_cast<float>(mesh->material.surface), 0, 0, 0)});
    }

    for (const auto& child : o.children()) visit(*child, world, corr, shown);
}

void FrameView::foldBackdrops(const ScreenLayout& screen) {
    tint = glm::vec4(0, 0, 0, 1);
    backdrops = 0;
    for (const rs::Widget* w : widgets) {
        const auto* image = dynamic_cast<const rs::Image*>(w);
        if (!image || !image->sprite.name.empty() || LoadingBars::isLoadingBar(*image)) break;
        const Rect r = screen.rectOf(*image);
        if (r.min.x > 0 || r.min.y > 0 || r.max.x < screen.width || r.max.y < screen.height) break;
        const float a = std::clamp(image->color.a, 0.0f, 1.0f);
        const glm::vec3 c(image->color.r, image->color.g, image->color.b);
        tint = glm::vec4(glm::vec3(tint) * (1 - a) + c * a, tint.a * (1 - a));
        ++backdrops;
    }
}

void FrameView::chooseDefaultView() {
    view.camera = nullptr;
    view.background = rs::Color{0.55f, 0.75f, 0.95f, 1};
    glm::vec3 lo(1e30f), hi(-1e30f);
    bool any = false;
    for (int k = 0; k < kMeshKinds; ++k)
        for (const auto* list : {&opaque[k], &translucent[k]})
            for (const MeshInstance& m : *list) {
                const glm::vec3 p(m.model[3]);
                lo = glm::min(lo, p);
                hi = glm::max(hi, p);
                any = true;
            }
    glm::vec3 centre(0);
    float radius = 8;
    if (any) {
        centre = (lo + hi) * 0.5f;
        radius = std::max(glm::length(hi - lo) * 0.5f, 4.0f);
    }
    // From behind and above, looking forward (+Z) at the middle of what there is.
    view.eye = centre + glm::vec3(0, radius * 0.8f, -radius * 1.6f);
    view.view = viewLookingAt(view.eye, centre);
}

}  // namespace railsite::desktop

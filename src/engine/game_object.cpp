// Scene objects: the shown/hidden cascade with its hooks, hierarchy and transform.
#include "engine/game_object.hpp"

#include "engine/engine.hpp"
#include "engine/physics.hpp"
#include "engine/registry.hpp"
#include "engine/scene.hpp"

namespace rs {

// Five cache lines (see the header): showing and reports, children and name, turning and
// moving, the world, what is rarely read.
static_assert(sizeof(void*) != 8 || sizeof(GameObject) == 320);

GameObject::GameObject(Scene& scene, std::string name) : name_(std::move(name)), scene_(&scene) {}

GameObject::~GameObject() = default;

// --- shown / hidden -------------------------------------------------------------------

void GameObject::setActive(bool shown) {
    if (activeSelf_ == shown) return;
    activeSelf_ = shown;
    if (!scene_->live_) return;
    refreshActive(parent_ ? parent_->activeInHierarchy_ : true);
}

void GameObject::refreshActive(bool parentActive) {
    // Every flag of the subtree changes first, then the hooks run in tree order, so a hook
    // sees the whole tree as it now is (an early-creation hook finds objects that come later).
    auto& changed = scene_->activation_;
    const std::size_t begin = changed.size();
    propagateActive(parentActive, changed);
    const std::size_t end = changed.size();
    if (begin != end) runActiveHooks(changed, begin, end, activeInHierarchy_);
    changed.resize(begin);
}

void GameObject::propagateActive(bool parentActive, std::vector<GameObject*>& changed) {
    const bool now = parentActive && activeSelf_ && !destroyPending_;
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    changed.push_back(this);
    if (hadChildren_)
        for (auto& ch : children_) ch->propagateActive(now, changed);
}

void GameObject::runActiveHooks(std::vector<GameObject*>& changed, std::size_t begin, std::size_t end, bool shown) {
    // Indexing, not iterators: hooks may show or hide more objects, which appends to `changed`.
    for (std::size_t k = begin; k < end; ++k) {
        GameObject* o = changed[k];
        Engine& engine = o->scene_->engine();
        if (shown) {
            // Early creation (first time only) and shown hooks, component by component, for as
            // long as no hook has hidden the object again.
            for (std::size_t i = 0; i < o->components_.size() && o->activeInHierarchy_; ++i) {
                Component* c = o->components_[i].get();
                if (!c->awoken_) {
                    c->awoken_ = true;
                    engine.guarded(*c, "awake", [c] { c->awake(); });
                }
                if (c->enabled_ && !c->hookEnabled_ && o->activeInHierarchy_) {
                    c->switchHooks(true);  // a component set up before joins the tick lists again
                    if (!c->started_) engine.noteStartPending();
                    engine.guarded(*c, "onEnable", [c] { c->onEnable(); });
                }
            }
        } else {
            for (std::size_t i = 0; i < o->components_.size() && !o->activeInHierarchy_; ++i) {
                Component* c = o->components_[i].get();
                if (c->hookEnabled_) {
                    c->hookEnabled_ = false;
                    engine.guarded(*c, "onDisable", [c] { c->onDisable(); });
                }
                // Hiding an object ends the timed sequences of its scripts.
                engine.endSequences(*c);
            }
        }
    }
}

// --- hierarchy ------------------------------------------------------------------------

GameObject& GameObject::child(int index) const {
    if (index < 0 || index >= static_cast<int>(children_.size()))
        throw ContentFault("object '" + path() + "' has no child " + std::to_string(index));
    return *children_[static_cast<std::size_t>(index)];
}

GameObject& GameObject::root() {
    GameObject* o = this;
    while (o->parent_) o = o->parent_;
    return *o;
}

GameObject* GameObject::findChild(const std::string& n) const {
    for (auto& c : children_) {
        if (c->name_ == n) return c.get();
        if (GameObject* d = c->findChild(n)) return d;
    }
    return nullptr;
}

std::string GameObject::path() const {
    return parent_ ? parent_->path() + "/" + name_ : name_;
}

GameObject& GameObject::addChild(std::string n) {
    auto o = std::make_unique<GameObject>(*scene_, std::move(n));
    o->parent_ = this;
    GameObject& ref = *o;
    children_.push_back(std::move(o));
    hadChildren_ = true;
    if (scene_->live_) ref.refreshActive(activeInHierarchy_);
    return ref;
}

void GameObject::destroy() {
    if (destroyPending_) return;
    destroyPending_ = true;
    refreshActive(false);
    scene_->pendingDestroy_.push_back(this);
}

// --- components -----------------------------------------------------------------------

void GameObject::attach(std::unique_ptr<Component> c) {
    c->object_ = this;
    if (!c->type_ || c->type_->contactHooks) contactHooks_ = true;
    Component* raw = c.get();
    components_.push_back(std::move(c));
    scene_->registerComponent(raw);
}

Component* GameObject::addComponent(const std::string& typeName) {
    const ComponentType* type = Registry::get().find(typeName);
    if (!type) return nullptr;
    auto c = type->create();
    c->type_ = type;
    for (auto& f : type->fields) f.name_into(*c);
    Component* raw = c.get();
    attach(std::move(c));
    if (scene_->live_ && activeInHierarchy_) {
        Engine& engine = scene_->engine();
        raw->awoken_ = true;
        engine.guarded(*raw, "awake", [raw] { raw->awake(); });
        if (raw->enabled_ && activeInHierarchy_) {
            raw->hookEnabled_ = true;
            engine.noteStartPending();
            engine.guarded(*raw, "onEnable", [raw] { raw->onEnable(); });
        }
    }
    return raw;
}

// --- transform ------------------------------------------------------------------------

namespace {
// One clock for every object, so that an object's transform version grows whenever it or a
// parent changes after the version was read.
unsigned long gTransformClock = 0;
}  // namespace

void GameObject::touchTransform() {
    if (!worldStale_) markWorldStale(++gTransformClock);
}

void GameObject::markWorldStale(unsigned long version) {
    // A stale object has not been read since it was last marked, nor has anything below it.
    if (worldStale_) return;
    worldStale_ = true;
    worldVersion_ = version;
    if (physicsWatched_) scene_->physics().objectMoved(physicsLink_);
    if (hadChildren_)
        for (auto& c : children_) {
            c->aboveStale_ = true;
            c->markWorldStale(version);
        }
}

void GameObject::refreshWorld() const {
    // The local matrix's rows: the rotation's axes, scaled, beside the position.
    const glm::mat3 turn = glm::mat3_cast(localRot_);
    Vec3 x = turn[0], y = turn[1], z = turn[2];
    if (!unitScale_) {
        x *= localScale_.x;
        y *= localScale_.y;
        z *= localScale_.z;
    }
    const glm::vec4 local[3] = {{x.x, y.x, z.x, localPos_.x}, {x.y, y.y, z.y, localPos_.y}, {x.z, y.z, z.z, localPos_.z}};
    // Worked out in full before it is stored: the parent's world is copied first, so that
    // storing one part does not make the next read of the parent's wait on it.
    World w;
    if (parent_) {
        if (aboveStale_) {
            if (parent_->worldStale_) parent_->refreshWorld();
            aboveStale_ = false;
        }
        const World above = parent_->world_;
        for (int i = 0; i < 3; ++i) {
            const glm::vec4& p = above.rows[i];
            w.rows[i] = p.x * local[0] + p.y * local[1] + p.z * local[2];
            w.rows[i].w += p.w;
        }
        w.rot = above.rot * localRot_;
    } else {
        for (int i = 0; i < 3; ++i) w.rows[i] = local[i];
        w.rot = localRot_;
    }
    world_ = w;
    worldStale_ = false;
}

void GameObject::setLocalPosition(const Vec3& p) {
    localPos_ = p;
    touchTransform();
}

Vec3 GameObject::localEulerAngles() const {
    if (eulerStale_) {
        localEuler_ = eulerFromQuat(localRot_);
        eulerStale_ = false;
    }
    return localEuler_;
}

void GameObject::setLocalEulerAngles(const Vec3& d) {
    localEuler_ = Vec3(wrapDegrees(d.x), wrapDegrees(d.y), wrapDegrees(d.z));
    eulerStale_ = false;
    localRot_ = quatFromEuler(localEuler_);
    touchTransform();
}

// Kept inline, so that a turn works out its new rotation in registers: handing it over in
// memory stalls the read that follows the write.
inline void GameObject::assignLocalRotation(const Quat& q) {
    localRot_ = glm::normalize(q);
    eulerStale_ = true;
    touchTransform();
}

void GameObject::setLocalRotation(const Quat& q) { assignLocalRotation(q); }

void GameObject::setLocalScale(const Vec3& s) {
    localScale_ = s;
    unitScale_ = s == Vec3(1, 1, 1);
    touchTransform();
}

void GameObject::setPosition(const Vec3& world) {
    setLocalPosition(parent_ ? Vec3(glm::inverse(parent_->worldMatrix()) * glm::vec4(world, 1)) : world);
}

void GameObject::setRotation(const Quat& world) {
    setLocalRotation(parent_ ? glm::inverse(parent_->rotation()) * world : world);
}

Vec3 GameObject::eulerAngles() const { return eulerFromQuat(rotation()); }

void GameObject::setEulerAngles(const Vec3& d) { setRotation(quatFromEuler(d)); }

void GameObject::translate(const Vec3& d, bool worldSpace) {
    setPosition(position() + (worldSpace ? d : rotation() * d));
}

void GameObject::rotate(const Vec3& degrees) { assignLocalRotation(localRot_ * quatFromEuler(degrees)); }

void GameObject::lookAt(const Vec3& point, const Vec3& up) {
    Vec3 dir = point - position();
    if (glm::length(dir) < 1e-6f) return;
    const Vec3 z = glm::normalize(dir);
    Vec3 x = glm::cross(up, z);
    if (glm::length(x) < 1e-6f) x = glm::cross(Vec3(0, 0, 1), z);
    x = glm::normalize(x);
    const Vec3 y = glm::cross(z, x);
    setRotation(glm::quat_cast(glm::mat3(x, y, z)));
}

Vec3 GameObject::forward() const { return rotation() * Vec3(0, 0, 1); }

}  // namespace rs

// A loaded scene: lookup by name, path and tag; activation and shutdown of the whole tree.
#include "engine/scene.hpp"

#include <algorithm>
#include <functional>

#include "engine/engine.hpp"
#include "engine/physics.hpp"

namespace rs {

Scene::Scene(Engine& engine, std::string name, int buildIndex)
    : engine_(&engine), name_(std::move(name)), buildIndex_(buildIndex),
      physics_(std::make_unique<PhysicsWorld>(*this)) {}

Scene::~Scene() {
    // Components leave the physics world as they are destroyed; the world goes last.
    roots_.clear();
    physics_.reset();
}

GameObject& Scene::addRoot(std::string name) {
    roots_.push_back(std::make_unique<GameObject>(*this, std::move(name)));
    GameObject& o = *roots_.back();
    if (live_) o.refreshActive(true);
    return o;
}

namespace {
template <class F>
bool walk(const std::vector<std::unique_ptr<GameObject>>& list, F&& f) {
    for (auto& o : list) {
        if (f(*o)) return true;
        if (walk(o->children(), f)) return true;
    }
    return false;
}
}  // namespace

GameObject* Scene::find(const std::string& n) const {
    GameObject* found = nullptr;
    walk(roots_, [&](GameObject& o) {
        if (o.activeInHierarchy() && o.name() == n) found = &o;
        return found != nullptr;
    });
    return found;
}

GameObject* Scene::findPath(const std::string& path) const {
    const std::vector<std::unique_ptr<GameObject>>* level = &roots_;
    GameObject* current = nullptr;
    std::size_t start = path.size() && path[0] == '/' ? 1 : 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        const std::string part = path.substr(start, end - start);
        current = nullptr;
        for (auto& o : *level)
            if (o->name() == part) {
                current = o.get();
                break;
            }
        if (!current) return nullptr;
        level = &current->children();
        start = end + 1;
    }
    return current;
}

std::vector<GameObject*> Scene::findWithTag(const std::string& tag) const {
    std::vector<GameObject*> out;
    walk(roots_, [&](GameObject& o) {
        if (o.activeInHierarchy() && o.tag() == tag) out.push_back(&o);
        return false;
    });
    return out;
}

void Scene::registerComponent(Component* c) { components_.push_back(c); }

void Scene::unregisterComponent(Component* c) {
    auto it = std::find(components_.begin(), components_.end(), c);
    if (it != components_.end()) {
        *it = nullptr;
        needsCompact_ = true;
    }
}

void Scene::compact() {
    if (!needsCompact_) return;
    components_.erase(std::remove(components_.begin(), components_.end(), nullptr), components_.end());
    needsCompact_ = false;
}

void Scene::activate() {
    live_ = true;
    for (std::size_t i = 0; i < roots_.size(); ++i) roots_[i]->refreshActive(true);
}

namespace {
void teardown(Engine& engine, Scene& scene, GameObject& o, void (*unreg)(Scene&, Component*)) {
    for (auto& ch : o.children()) teardown(engine, scene, *ch, unreg);
    for (auto& c : o.components()) {
        Component* raw = c.get();
        engine.guarded(*raw, "onDestroy", [raw] { raw->onDestroy(); });
        engine.endSequences(*raw);
        engine.endDelayedCalls(*raw);
        unreg(scene, raw);
        raw->markDestroyed();
    }
    o.markDestroyed();
}
}  // namespace

void Scene::collectDestroyed() {
    if (pendingDestroy_.empty()) return;
    auto pending = std::move(pendingDestroy_);
    pendingDestroy_.clear();
    for (GameObject* o : pending) {
        teardown(*engine_, *this, *o, [](Scene& s, Component* c) { s.unregisterComponent(c); });
        auto& siblings = o->parent_ ? o->parent_->children_ : roots_;
        siblings.erase(std::remove_if(siblings.begin(), siblings.end(), [o](auto& p) { return p.get() == o; }),
                       siblings.end());
    }
    compact();
}

void Scene::shutdown() {
    // The scene ending hides everything that is shown (hidden hooks run), then destroys it.
    for (auto& r : roots_) r->refreshActive(false);
    for (auto& r : roots_) teardown(*engine_, *this, *r, [](Scene& s, Component* c) { s.unregisterComponent(c); });
    live_ = false;
    pendingDestroy_.clear();
    compact();
}

}  // namespace rs

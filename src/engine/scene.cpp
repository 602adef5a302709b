// A loaded scene: lookup by name, path and tag; activation and shutdown of the whole tree.
#include "engine/scene.hpp"

#include <algorithm>
#include <functional>

#include "engine/engine.hpp"
#include "engine/physics.hpp"
#include "engine/registry.hpp"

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

GameObject* Scene::findPath(const std::string& path, const GameObject* under) const {
    const std::vector<std::unique_ptr<GameObject>>* level = under ? &under->children() : &roots_;
    GameObject* current = nullptr;
    std::size_t start = !under && path.size() && path[0] == '/' ? 1 : 0;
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

bool Scene::listensForStay(const Component* c) { return !c->type_ || c->type_->triggerStay; }

void Scene::registerComponent(Component* c) {
    if (listensForStay(c)) ++stayListeners_;
    const unsigned ticks = c->type_ ? c->type_->ticks : kAllTicks;
    const bool listed[4] = {true, (ticks & kUpdateTick) != 0, (ticks & kLateUpdateTick) != 0,
                            (ticks & kFixedUpdateTick) != 0};
    std::vector<Component*>* lists[4] = {&components_, &updaters_, &lateUpdaters_, &fixedUpdaters_};
    for (int i = 0; i < 4; ++i) {
        if (!listed[i]) continue;
        c->sceneSlots_[i] = static_cast<std::uint32_t>(lists[i]->size());
        lists[i]->push_back(c);
    }
}

void Scene::unregisterComponent(Component* c) {
    if (c->sceneSlots_[0] != Component::kNoSlot && listensForStay(c)) --stayListeners_;
    std::vector<Component*>* lists[4] = {&components_, &updaters_, &lateUpdaters_, &fixedUpdaters_};
    for (int i = 0; i < 4; ++i) {
        std::uint32_t& slot = c->sceneSlots_[i];
        if (slot == Component::kNoSlot) continue;
        (*lists[i])[slot] = nullptr;
        slot = Component::kNoSlot;
        needsCompact_ = true;
    }
}

void Scene::compact() {
    if (!needsCompact_) return;
    std::vector<Component*>* lists[4] = {&components_, &updaters_, &lateUpdaters_, &fixedUpdaters_};
    for (int i = 0; i < 4; ++i) {
        auto& list = *lists[i];
        std::size_t n = 0;
        for (Component* c : list)
            if (c) {
                c->sceneSlots_[i] = static_cast<std::uint32_t>(n);
                list[n++] = c;
            }
        list.resize(n);
    }
    needsCompact_ = false;
}

void Scene::activate() {
    live_ = true;
    // The whole tree is marked shown before the first early-creation hook runs.
    const std::size_t begin = activation_.size();
    for (auto& r : roots_) r->propagateActive(true, activation_);
    GameObject::runActiveHooks(activation_, begin, activation_.size(), true);
    activation_.resize(begin);
}

void Scene::teardown(GameObject& o) {
    // Marked first: a destroy hook that destroys this object or a child again must not
    // queue memory that is about to be freed.
    o.destroyPending_ = true;
    // Indexing, not iterators: a destroy hook may still add children or components.
    for (std::size_t i = 0; i < o.children_.size(); ++i) teardown(*o.children_[i]);
    for (std::size_t i = 0; i < o.components_.size(); ++i) {
        Component* raw = o.components_[i].get();
        // A script that never woke (its object was never shown) gets no destroy hook either.
        if (raw->awoken_) engine_->guarded(*raw, "onDestroy", [raw] { raw->onDestroy(); });
        engine_->endSequences(*raw);
        engine_->endDelayedCalls(*raw);
        unregisterComponent(raw);
        raw->markDestroyed();
    }
    o.markDestroyed();
}

void Scene::collectDestroyed() {
    if (pendingDestroy_.empty()) return;
    auto pending = std::move(pendingDestroy_);
    pendingDestroy_.clear();
    // An object whose parent is destroyed too goes with its parent: freeing the parent
    // frees it, so it must not be visited on its own afterwards.
    std::erase_if(pending, [](GameObject* o) {
        for (GameObject* p = o->parent_; p; p = p->parent_)
            if (p->destroyPending_) return true;
        return false;
    });
    // Then each list that held one is closed up once, so that destroying many siblings in a
    // frame costs one pass over them, not one each.
    std::vector<std::vector<std::unique_ptr<GameObject>>*> lists;
    lists.reserve(pending.size());
    for (GameObject* o : pending) {
        teardown(*o);
        lists.push_back(o->parent_ ? &o->parent_->children_ : &roots_);
    }
    std::sort(lists.begin(), lists.end());
    lists.erase(std::unique(lists.begin(), lists.end()), lists.end());
    for (auto* siblings : lists) std::erase_if(*siblings, [](const auto& p) { return !p->isAlive(); });
    compact();
}

void Scene::shutdown() {
    // The scene ending hides everything that is shown (hidden hooks run), then destroys it.
    const std::size_t begin = activation_.size();
    for (auto& r : roots_) r->propagateActive(false, activation_);
    GameObject::runActiveHooks(activation_, begin, activation_.size(), false);
    activation_.resize(begin);
    for (std::size_t i = 0; i < roots_.size(); ++i) teardown(*roots_[i]);
    live_ = false;
    pendingDestroy_.clear();
    compact();
}

}  // namespace rs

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
    c->hearsStay_ = listensForStay(c);
    if (c->hearsStay_) ++stayListeners_;
    c->sceneSlot_ = static_cast<std::uint32_t>(components_.size());
    components_.push_back(c);
}

void Scene::joinTickLists(Component& c) {
    constexpr std::uint32_t kNearbyLooks = 32;
    if (c.unlisted_ || !c.hookEnabled_ || !c.started_) return;
    const unsigned ticks = c.type_ ? c.type_->ticks : kAllTicks;
    const unsigned hooks[Component::kTickLists] = {kUpdateTick, kLateUpdateTick, kFixedUpdateTick};
    // Creation order is the order of the scene's list of all components. One that has left
    // the scene but is not closed up yet goes before anything that joins.
    const auto before = [&c](const Component* o) { return o->unlisted_ || o->sceneSlot_ < c.sceneSlot_; };
    for (int i = 0; i < Component::kTickLists; ++i) {
        const std::uint8_t bit = static_cast<std::uint8_t>(1u << i);
        if (!(ticks & hooks[i]) || (c.onTickLists_ & bit)) continue;
        c.onTickLists_ |= bit;
        TickList& list = tickLists_[i];
        if (!list.first || !before(list.first)) {
            c.nextTick_[i] = list.first;
            list.first = &c;
            if (!list.last) list.last = &c;
        } else if (before(list.last)) {
            // The usual case: components set up in the order they were made.
            c.nextTick_[i] = nullptr;
            list.last->nextTick_[i] = &c;
            list.last = &c;
        } else {
            // Its place is right after the nearest one made before it that is on the list:
            // looked for among the few made just before it (in a long list that is usually
            // near), else along the list from its start.
            Component* at = nullptr;
            for (std::uint32_t k = c.sceneSlot_, looked = 0; k > 0 && looked < kNearbyLooks; ++looked) {
                Component* o = components_[--k];
                if (o && (o->onTickLists_ & bit)) {
                    at = o;
                    break;
                }
            }
            if (!at) {
                at = list.first;
                while (before(at->nextTick_[i])) at = at->nextTick_[i];
            }
            c.nextTick_[i] = at->nextTick_[i];
            at->nextTick_[i] = &c;
        }
    }
}

void Scene::unregisterComponent(Component* c) {
    if (c->sceneSlot_ == Component::kNoSlot) return;
    if (c->hearsStay_) --stayListeners_;
    components_[c->sceneSlot_] = nullptr;
    c->sceneSlot_ = Component::kNoSlot;
    // Its tick lists are closed up before its memory goes (compact() runs before then).
    c->unlisted_ = true;
    needsCompact_ = true;
}

void Scene::closeUpTickLists() {
    for (int i = 0; i < Component::kTickLists; ++i) {
        TickList& list = tickLists_[i];
        Component* kept = nullptr;
        for (Component* c = list.first; c; c = c->nextTick_[i]) {
            if (c->unlisted_) continue;  // its memory goes after this
            if (kept)
                kept->nextTick_[i] = c;
            else
                list.first = c;
            kept = c;
        }
        if (kept)
            kept->nextTick_[i] = nullptr;
        else
            list.first = nullptr;
        list.last = kept;
    }
}

void Scene::compact() {
    if (!needsCompact_) return;
    closeUpTickLists();
    std::size_t n = 0;
    for (Component* c : components_)
        if (c) {
            c->sceneSlot_ = static_cast<std::uint32_t>(n);
            components_[n++] = c;
        }
    components_.resize(n);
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
    // The lists are closed up before the objects and their components are freed.
    compact();
    std::sort(lists.begin(), lists.end());
    lists.erase(std::unique(lists.begin(), lists.end()), lists.end());
    for (auto* siblings : lists) std::erase_if(*siblings, [](const auto& p) { return !p->isAlive(); });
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

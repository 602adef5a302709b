// A loaded scene: its object tree, its materials, and the flat list of components the
// frame loop dispatches to.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets.hpp"
#include "engine/game_object.hpp"

namespace rs {

class Engine;
class PhysicsWorld;

class Scene {
public:
    Scene(Engine& engine, std::string name, int buildIndex);
    ~Scene();

    const std::string& name() const { return name_; }
    int buildIndex() const { return buildIndex_; }
    Engine& engine() const { return *engine_; }
    PhysicsWorld& physics() const { return *physics_; }

    /// Adds an object at the top of the tree.
    GameObject& addRoot(std::string name);
    const std::vector<std::unique_ptr<GameObject>>& roots() const { return roots_; }

    /// First object with this name that is shown in the scene, depth-first in file order.
    GameObject* find(const std::string& name) const;
    /// Object at a slash-separated path from the top ("Canvas/Panel/Ok"), shown or not.
    /// With `under`, the path starts among that object's children instead ("Boom/Hook").
    GameObject* findPath(const std::string& path, const GameObject* under = nullptr) const;
    /// Every shown object whose tag is exactly `tag`, in tree order.
    std::vector<GameObject*> findWithTag(const std::string& tag) const;

    /// Named materials of this scene.
    std::map<std::string, Material> materials;

    /// Every component in creation order (entries of removed ones are null until compacted).
    std::vector<Component*>& components() { return components_; }

    /// Whether any component listed has a trigger-stay hook of its own class (else stay
    /// reports would reach nobody).
    bool hasStayListeners() const { return stayListeners_ > 0; }

    /// Runs early creation and shown hooks for the whole tree (once, after loading).
    void activate();
    /// Hides and destroys everything (runs hidden and destroy hooks).
    void shutdown();

private:
    friend class GameObject;
    friend class Engine;
    friend class Component;
    void registerComponent(Component* c);
    static bool listensForStay(const Component* c);
    void unregisterComponent(Component* c);
    void compact();
    void collectDestroyed();
    void teardown(GameObject& o);

    Engine* engine_;
    std::string name_;
    int buildIndex_;
    std::unique_ptr<PhysicsWorld> physics_;
    std::vector<std::unique_ptr<GameObject>> roots_;
    std::vector<Component*> components_;
    // The components whose class has a frame tick, late frame tick or physics tick and that
    // tick (set up and switched on), in creation order: the frame loop visits only these.
    // Each list runs through its components (Component::nextTick_). One joins when it is set
    // up and switched on; one switched off leaves when the next pass over the list finds it
    // so, and one removed from the scene in the next compact().
    struct TickList {
        Component* first = nullptr;
        Component* last = nullptr;
    };
    enum TickListIndex { kUpdateList, kLateUpdateList, kFixedUpdateList };
    TickList tickLists_[Component::kTickLists];
    void closeUpTickLists();
    void joinTickLists(Component& c);
    std::vector<GameObject*> pendingDestroy_;
    std::vector<GameObject*> activation_;  // objects whose shown state is changing, hooks pending
    // Components listed whose class has its own trigger-stay hook: while there are none, the
    // stay reports of a physics tick reach nobody and are not handed out at all.
    std::size_t stayListeners_ = 0;
    bool needsCompact_ = false;
    bool live_ = false;
};

}  // namespace rs

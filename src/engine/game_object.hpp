// Scene objects: name, tag, shown flag, transform, children and components.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/component.hpp"
#include "engine/line_pool.hpp"
#include "engine/math.hpp"
#include "engine/ref.hpp"

namespace rs {

class PhysicsWorld;
class Scene;

/// One node of a loaded scene. Shown in the scene only if it and all its parents are shown.
class alignas(64) GameObject : public Object, public InLinePool {
public:
    GameObject(Scene& scene, std::string name);
    ~GameObject() override;

    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }
    /// Exact, case-sensitive label that scripts compare.
    const std::string& tag() const { return tag_; }
    void setTag(std::string t) { tag_ = std::move(t); }
    /// True when this tag equals t exactly.
    bool compareTag(const std::string& t) const { return tag_ == t; }

    // --- shown / hidden ---
    /// The object's own flag.
    bool activeSelf() const { return activeSelf_; }
    /// Shown in the scene: this flag and every parent's.
    bool activeInHierarchy() const { return activeInHierarchy_; }
    /// Shows or hides the object; runs shown/hidden hooks of every affected script.
    void setActive(bool shown);

    // --- hierarchy ---
    GameObject* parent() const { return parent_; }
    /// Child by index; raises a ContentFault when there is no such child.
    GameObject& child(int index) const;
    int childCount() const { return static_cast<int>(children_.size()); }
    const std::vector<std::unique_ptr<GameObject>>& children() const { return children_; }
    /// The topmost parent (the object itself when it has none).
    GameObject& root();
    /// Direct or deeper child with this name, or nullptr.
    GameObject* findChild(const std::string& name) const;
    /// Slash-separated path from the scene root, for diagnostics.
    std::string path() const;
    Scene& scene() const { return *scene_; }

    // --- transform (local values are relative to the parent) ---
    Vec3 localPosition() const { return localPos_; }
    void setLocalPosition(const Vec3& p);
    /// Local Euler angles in degrees, each in [0, 360): as set, or worked out from the
    /// rotation when it was last turned otherwise.
    Vec3 localEulerAngles() const;
    void setLocalEulerAngles(const Vec3& degrees);
    Quat localRotation() const { return localRot_; }
    void setLocalRotation(const Quat& q);
    Vec3 localScale() const { return localScale_; }
    void setLocalScale(const Vec3& s);
    Vec3 position() const;
    void setPosition(const Vec3& world);
    Quat rotation() const;
    void setRotation(const Quat& world);
    Vec3 eulerAngles() const;
    void setEulerAngles(const Vec3& degrees);
    /// World matrix (parent chain applied). Kept until this object or a parent moves.
    const glm::mat4& worldMatrix() const;
    /// Moves by d, in local axes (the default) or world axes.
    void translate(const Vec3& d, bool worldSpace = false);
    /// Turns by Euler degrees about the object's own axes.
    void rotate(const Vec3& degrees);
    /// Turns the object so its forward (+Z) faces the point, with the given up direction.
    void lookAt(const Vec3& point, const Vec3& up = Vec3(0, 1, 0));
    Vec3 forward() const;
    /// Changes when the world transform may have changed (this object or a parent moved,
    /// turned or was scaled) since the version was last read; physics uses it to notice moves
    /// made by scripts. Reading it brings the world transform up to date, so that the next
    /// move anywhere above marks this object again.
    unsigned long transformVersion() const {
        if (worldStale_) refreshWorld();
        return worldVersion_;
    }

    /// Asks for the memory that reading the world transform reads (this object's lines and
    /// its parent's world), so that a walk over many objects waits less on it: only when it
    /// is to be worked out again (then true), or always.
    bool prefetchWorld(bool always) const {
        if (!always && !worldStale_) return false;
        __builtin_prefetch(&localPos_);
        __builtin_prefetch(&world_);
        if (parent_) {
            __builtin_prefetch(parent_);
            __builtin_prefetch(&parent_->worldRot_);
            __builtin_prefetch(&parent_->world_);
        }
        return true;
    }

    // --- components ---
    template <class T>
    T* getComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    /// The component, or a ContentFault naming the object when it has none.
    template <class T>
    T& require(const char* what) const {
        if (auto* t = getComponent<T>()) return *t;
        throw ContentFault("object '" + path() + "' has no " + what);
    }
    template <class T>
    std::vector<T*> getComponentsInChildren() const {
        std::vector<T*> out;
        collect<T>(out);
        return out;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    /// Adds a component of a registered type by name at run time (awake/enable run at once
    /// if the object is shown). Returns nullptr for an unknown type.
    Component* addComponent(const std::string& typeName);
    template <class T>
    T& addComponent();

    /// Adds a child object (used by the content loader and by tests).
    GameObject& addChild(std::string name);
    /// Detaches and destroys the object at the end of the frame; hidden at once.
    void destroy();
    bool destroyPending() const { return destroyPending_; }

private:
    friend class Scene;
    friend class Engine;
    friend class PhysicsWorld;
    template <class T>
    void collect(std::vector<T*>& out) const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        for (auto& ch : children_) ch->collect<T>(out);
    }
    void attach(std::unique_ptr<Component> c);
    void refreshActive(bool parentActive);
    void propagateActive(bool parentActive, std::vector<GameObject*>& changed);
    static void runActiveHooks(std::vector<GameObject*>& changed, std::size_t begin, std::size_t end, bool shown);
    void touchTransform();
    void markWorldStale(unsigned long version);
    void assignLocalRotation(const Quat& q);
    void refreshWorld() const;

    // What a turn or a move touches comes first, together.
    GameObject* parent_ = nullptr;
    // The world transform, worked out on reading after a change here or above. An object
    // whose world is stale has a stale world below it too, so marking stops there.
    mutable bool worldStale_ = true;
    // Euler angles are read far less often than objects turn: worked out on reading.
    mutable bool eulerStale_ = false;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool destroyPending_ = false;
    // Whether it ever had a child: marking and showing look at the children only then.
    bool hadChildren_ = false;
    // It carries colliders in the physics world, which is told when its world transform
    // goes stale (`physicsLink_` is the world's record of them).
    bool physicsWatched_ = false;
    // Some component on it has a contact report hook of its own class: reports skip the
    // objects that have none.
    bool contactHooks_ = false;
    unsigned long worldVersion_ = 0;  // when the world transform was last marked stale
    Quat localRot_{1, 0, 0, 0};
    // The second line: the scene, the physics world's link and the lists, which showing,
    // hiding, finding children and a watched object's move notice read, so that a step of a
    // sequence that works on its object's children finds them on a line it is given early.
    Scene* scene_;
    void* physicsLink_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
    std::vector<std::unique_ptr<GameObject>> children_;
    // The third line: what a move touches besides, the world rotation and position that
    // children and physics read (worked out with the world matrix), and the Euler angles.
    alignas(64) Vec3 localPos_{0, 0, 0};
    Vec3 localScale_{1, 1, 1};
    mutable Quat worldRot_{1, 0, 0, 0};
    mutable Vec3 worldPos_{0, 0, 0};
    mutable Vec3 localEuler_{0, 0, 0};
    // The fourth line: the world matrix on its own.
    mutable glm::mat4 world_{1};

    std::string name_;
    std::string tag_ = "Untagged";
};

}  // namespace rs

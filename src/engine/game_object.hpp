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
    Vec3 position() const {
        if (worldStale_) refreshWorld();
        return Vec3(world_.rows[0].w, world_.rows[1].w, world_.rows[2].w);
    }
    void setPosition(const Vec3& world);
    Quat rotation() const {
        if (worldStale_) refreshWorld();
        return world_.rot;
    }
    void setRotation(const Quat& world);
    Vec3 eulerAngles() const;
    void setEulerAngles(const Vec3& degrees);
    /// World matrix (parent chain applied). Kept until this object or a parent moves.
    glm::mat4 worldMatrix() const {
        if (worldStale_) refreshWorld();
        const glm::vec4* r = world_.rows;
        return glm::mat4(r[0].x, r[1].x, r[2].x, 0, r[0].y, r[1].y, r[2].y, 0, r[0].z, r[1].z, r[2].z, 0,  //
                         r[0].w, r[1].w, r[2].w, 1);
    }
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
        if (!unitScale_) __builtin_prefetch(&localScale_);
        if (parent_) {
            if (aboveStale_) __builtin_prefetch(&parent_->parent_);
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

    // Five cache lines. The first: what showing, hiding and a contact report read (the flags
    // and the components), and the scale, which working out the world reads only when it is
    // not one.
    std::vector<std::unique_ptr<Component>> components_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool destroyPending_ = false;
    // Some component on it has a contact report hook of its own class: reports skip the
    // objects that have none.
    bool contactHooks_ = false;
    Vec3 localScale_{1, 1, 1};
    // The second: the children and the name, which finding children reads.
    std::vector<std::unique_ptr<GameObject>> children_;
    std::string name_;
    // The third: everything a turn or a move reads and writes, and everything working out
    // the world reads of this object.
    alignas(64) GameObject* parent_ = nullptr;
    Scene* scene_;
    // It carries colliders in the physics world, which is told when its world transform
    // goes stale (`physicsLink_` is the world's record of them).
    void* physicsLink_ = nullptr;
    unsigned long worldVersion_ = 0;  // when the world transform was last marked stale
    Quat localRot_{1, 0, 0, 0};
    Vec3 localPos_{0, 0, 0};
    // The world transform, worked out on reading after a change here or above. An object
    // whose world is stale has a stale world below it too, so marking stops there.
    mutable bool worldStale_ = true;
    // Euler angles are read far less often than objects turn: worked out on reading.
    mutable bool eulerStale_ = false;
    // The parent's world may be stale. Marking a parent sets it on every child, and only
    // working out the parent's world (from here) clears it, so that while it is clear the
    // parent's world is read without looking at the parent's line.
    mutable bool aboveStale_ = true;
    // Rarely written, so they share a byte. Whether it ever had a child: marking and showing
    // look at the children only then.
    bool hadChildren_ : 1 = false;
    bool physicsWatched_ : 1 = false;
    // The scale is (1, 1, 1): working out the world leaves it alone.
    bool unitScale_ : 1 = true;
    // The fourth: the world transform, which children and physics read: the matrix's top
    // three rows (each a row of the axes and the origin's coordinate; the bottom row is
    // always 0 0 0 1), then the rotation. Each part fills 16 bytes, so that it is written
    // and read whole. The full matrix is put together on reading.
    struct World {
        glm::vec4 rows[3]{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
        Quat rot{1, 0, 0, 0};
    };
    alignas(64) mutable World world_;
    // The fifth: what is rarely read.
    alignas(64) std::string tag_ = "Untagged";
    mutable Vec3 localEuler_{0, 0, 0};
};

}  // namespace rs

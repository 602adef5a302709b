// The base of everything attached to a scene object: built-in parts (colliders, widgets,
// audio sources...) and the game's scripts. The engine calls the hooks; see frame order in engine.hpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/line_pool.hpp"
#include "engine/ref.hpp"
#include "engine/sequence.hpp"

namespace rs {

class GameObject;
class Collider;
class Engine;
class Scene;
struct ComponentType;

/// A part of a scene object. Hooks are called by the engine only; a hook that raises a
/// ContentFault is ended there and reported with one diagnostic line.
///
/// Each starts on a cache line of its own, and what the frame loop reads of every component
/// it visits (the class, the object, the switches, and where its tick lists go next) is on
/// that one line: the lists are threaded through the components themselves and hold only
/// those that tick, so that walking one reads no memory besides the components it calls.
class alignas(64) Component : public Object, public InLinePool {
public:
    ~Component() override = default;

    GameObject& gameObject() const { return *object_; }
    /// The engine running this component's scene.
    Engine& engine() const;
    Scene& scene() const;

    /// The component's own switch; hooks other than awake run only while it is on.
    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    /// On and its object shown in the scene.
    bool isActiveAndEnabled() const;

    /// Registered type of this component (its class name and fields).
    const ComponentType& type() const { return *type_; }
    const std::string& typeName() const;

    // Lifecycle hooks, in the order described in engine.hpp.
    virtual void awake() {}
    virtual void onEnable() {}
    virtual void start() {}
    virtual void update() {}
    virtual void lateUpdate() {}
    virtual void fixedUpdate() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}
    virtual void onTriggerEnter(Collider&) {}
    virtual void onTriggerStay(Collider&) {}
    virtual void onTriggerExit(Collider&) {}
    virtual void onCollisionEnter(Collider&) {}

    /// Built-in parts react to their own switch here (a collider leaves the physics world...).
    virtual void enabledChanged() {}

private:
    friend class GameObject;
    friend class Scene;
    friend class Engine;
    friend struct ComponentFactory;

    // The first line: what the frame loop reads.
    GameObject* object_ = nullptr;
    // The next component in each of the scene's tick lists it is on (frame ticks, late frame
    // ticks, physics ticks; see Scene::TickList), and which of them it is on (bit i: list i).
    static constexpr int kTickLists = 3;
    Component* nextTick_[kTickLists] = {};
    std::uint8_t onTickLists_ = 0;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool hookEnabled_ = false;  // onEnable ran without a matching onDisable yet
    // Its class has a trigger-stay hook of its own (kept here, beside the switches that a
    // contact report reads, from the class).
    bool hearsStay_ = true;
    // It has left the scene; its place in the tick lists is closed up before it is freed.
    bool unlisted_ = false;
    /// Switches the hooks on or off (onEnable ran, or onDisable); one set up and switched on
    /// joins its scene's tick lists.
    void switchHooks(bool on);
    // The second line: what set-up, ending and faults read.
    const ComponentType* type_ = nullptr;
    // Its timed sequences (the first of a list through their frames) and its delayed calls
    // (how many wait, and the round they belong to: ending them starts a new round), so that
    // ending them costs what this component has, and nothing for the many that have none.
    Sequence::promise_type* firstRun_ = nullptr;
    std::uint32_t pendingCalls_ = 0;
    std::uint32_t callRound_ = 0;
    // Where the scene lists all its components, so that it leaves that list at once;
    // kNoSlot where it is not listed.
    static constexpr std::uint32_t kNoSlot = ~std::uint32_t(0);
    std::uint32_t sceneSlot_ = kNoSlot;
};

}  // namespace rs

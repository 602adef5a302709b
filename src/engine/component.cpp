// Component switches and access to the owning scene and engine.
#include "engine/component.hpp"

#include "engine/engine.hpp"
#include "engine/game_object.hpp"
#include "engine/registry.hpp"
#include "engine/scene.hpp"

namespace rs {

// Two cache lines: what the frame loop reads, then what set-up, ending and faults read (a
// class's own fields start after it, on the second line).
static_assert(sizeof(void*) != 8 || sizeof(Component) == 128);

Engine& Component::engine() const { return object_->scene().engine(); }
Scene& Component::scene() const { return object_->scene(); }

const std::string& Component::typeName() const {
    static const std::string unknown = "Component";
    return type_ ? type_->name : unknown;
}

void Component::switchHooks(bool on) {
    hookEnabled_ = on;
    // Switched off, it stays listed until the next pass over the list finds it so.
    if (on && started_) object_->scene().joinTickLists(*this);
}

bool Component::isActiveAndEnabled() const { return enabled_ && object_ && object_->activeInHierarchy(); }

void Component::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    Engine& e = engine();
    e.guarded(*this, "enabledChanged", [this] { enabledChanged(); });
    if (!object_->activeInHierarchy()) return;
    if (on && !hookEnabled_) {
        if (!awoken_) {
            awoken_ = true;
            e.guarded(*this, "awake", [this] { awake(); });
        }
        switchHooks(true);
        if (!started_) e.noteStartPending();
        e.guarded(*this, "onEnable", [this] { onEnable(); });
    } else if (!on && hookEnabled_) {
        switchHooks(false);
        e.guarded(*this, "onDisable", [this] { onDisable(); });
    }
}

}  // namespace rs

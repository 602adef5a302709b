// Component switches and access to the owning scene and engine.
#include "engine/component.hpp"

#include "engine/engine.hpp"
#include "engine/game_object.hpp"
#include "engine/registry.hpp"
#include "engine/scene.hpp"

namespace rs {

Engine& Component::engine() const { return object_->scene().engine(); }
Scene& Component::scene() const { return object_->scene(); }

const std::string& Component::typeName() const {
    static const std::string unknown = "Component";
    return type_ ? type_->name : unknown;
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
        hookEnabled_ = true;
        if (!started_) e.noteStartPending();
        e.guarded(*this, "onEnable", [this] { onEnable(); });
    } else if (!on && hookEnabled_) {
        hookEnabled_ = false;
        e.guarded(*this, "onDisable", [this] { onDisable(); });
    }
}

}  // namespace rs

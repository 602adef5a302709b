// Trigger enters that run bindings.
#include "engine/trigger_events.hpp"

#include "engine/game_object.hpp"
#include "engine/physics.hpp"
#include "engine/ui.hpp"

namespace rs {

void TriggerEvents::onTriggerEnter(Collider& other) {
    if (!tag.empty()) {
        // The collider may have no rigid body, so the null test must come before the body's object
        // is asked. An untagged wheel passes when the object of its rigid body carries the tag.
        const RigidBody* body = other.attachedRigidBody();
        const bool tagged = other.gameObject().compareTag(tag) || (body && body->gameObject().compareTag(tag));
        if (!tagged) return;
    }
    runBindings(*this, onEnter);
}

void TriggerEvents::describe(TypeBuilder<TriggerEvents>& t) {
    t.field("tag", &TriggerEvents::tag);
    t.field("onEnter", &TriggerEvents::onEnter);
}

RAILSITE_COMPONENT(TriggerEvents)

}  // namespace rs

// Bindings run when a body enters a trigger volume: gates, switches and hand-overs that
// scene content wires up without a script of its own.
#pragma once

#include <string>

#include "engine/assets.hpp"
#include "engine/component.hpp"
#include "engine/registry.hpp"

namespace rs {

/// On a trigger enter reported to its object, runs `onEnter` when the entering collider's
/// object, or the object of the rigid body it belongs to, carries `tag` (any tag when empty).
/// It reacts on every such enter; a binding that hides its own object makes it act once.
class TriggerEvents : public Component {
public:
    std::string tag;
    List<Binding> onEnter;

    void onTriggerEnter(Collider& other) override;

    static void describe(TypeBuilder<TriggerEvents>& t);
};

}  // namespace rs

// The track-carrying worker: with the pick button pressed, each pick point he stands in is
// picked up with a crouch and the place to build it shows; the finish completes the level.
#pragma once

#include "engine/class_value.hpp"
#include "engine/physics.hpp"
#include "engine/ref.hpp"
#include "engine/registry.hpp"
#include "engine/script.hpp"
#include "engine/sequence.hpp"

namespace railsite {

class Player_Track_Build : public rs::Script {
public:
    /// The guidance arrow, shown when a pick begins.
    rs::Ref<rs::GameObject> arrow;
    /// Places where picked parts are built; the one at Counter is shown after a pick.
    rs::RefList<rs::GameObject> BuilTrigger;
    /// Shown after a pick.
    rs::Ref<rs::GameObject> inner_1;
    rs::Ref<rs::GameObject> inner_2;
    /// The pick button; hidden after a pick.
    rs::Ref<rs::GameObject> pickButton;
    /// Set by the pick button; nothing clears it.
    bool isPick = false;
    /// Set by the drop button; cleared at the end of a pick.
    bool isDrop = false;
    /// True while the worker crouches to pick.
    bool isCrouch = false;
    /// The worker of this level; the crouch rule reads it.
    static inline rs::ClassValue<rs::Ref<Player_Track_Build>> Instance{};

    void Pick_Method();
    void Drop_Method();

    void awake() override;
    void onTriggerStay(rs::Collider& other) override;

    static void describe(rs::TypeBuilder<Player_Track_Build>& t);

private:
    rs::Sequence pickUp(rs::Ref<rs::GameObject> body);

    // Index into BuilTrigger; no step changes it.
    int Counter = 0;
};

}  // namespace railsite

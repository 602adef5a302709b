// The extended menu's screwing worker: at each of three screw markers in turn the screw
// button is offered; each press screws with a crouch and shows the next marker, and the
// finish completes the level.
#pragma once

#include "engine/class_value.hpp"
#include "engine/physics.hpp"
#include "engine/ref.hpp"
#include "engine/registry.hpp"
#include "engine/script.hpp"
#include "engine/sequence.hpp"

namespace railsite {

class Player_Mcanic : public rs::Script {
public:
    /// The finish volume, shown after the third joint.
    rs::Ref<rs::GameObject> finish;
    /// The second and third screw markers, shown after the first and the second joint.
    rs::Ref<rs::GameObject> trig2;
    rs::Ref<rs::GameObject> trig3;
    /// The screw button; hidden at creation.
    rs::Ref<rs::GameObject> ScrewBtn;
    /// True while the worker screws; the crouch rule reads it.
    bool isCrouch = false;
    /// Set by the screw button; cleared at the end of each screw step.
    bool isScrew = false;
    /// The worker of this level; the crouch rule reads it.
    static inline rs::ClassValue<rs::Ref<Player_Mcanic>> Instance{};

    void ScrewMethod();

    void awake() override;
    void onTriggerStay(rs::Collider& other) override;

    static void describe(rs::TypeBuilder<Player_Mcanic>& t);

private:
    rs::Sequence screwAt(rs::Ref<rs::GameObject> body);
};

}  // namespace railsite

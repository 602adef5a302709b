// The second pile of the crane loading level: the hand's body tagged "Only" takes it, once
// the pile's box collider is on (after the first load has been delivered).
#pragma once

#include "engine/class_value.hpp"
#include "engine/physics.hpp"
#include "engine/ref.hpp"
#include "engine/registry.hpp"
#include "engine/script.hpp"

namespace railsite {

class Crane_Load : public rs::Script {
public:
    /// The stones hanging in the hand after the second pick-up.
    rs::Ref<rs::GameObject> StonesInHand;
    /// Shown during the pick-up.
    rs::Ref<rs::GameObject> msg;
    /// The second pile; its box collider is disabled once the pile is picked up.
    rs::Ref<rs::GameObject> Sand2;
    /// The second load hangs in the hand.
    static inline rs::ClassValue<bool> isLoadInHand2{false};
    /// The pile's stones: every object tagged "Sand_s" when the pile is created.
    rs::RefList<rs::GameObject> Stones_obj2;
    /// The first Crane_Load created, while it lives.
    static inline rs::ClassValue<rs::Ref<Crane_Load>> _ins{};

    void awake() override;
    void onTriggerEnter(rs::Collider& other) override;

    static void describe(rs::TypeBuilder<Crane_Load>& t);

private:
    rs::Sequence pickUp(rs::Ref<rs::GameObject> entering);
};

}  // namespace railsite

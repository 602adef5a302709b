// The first pile of the crane loading level: the crane's hand (its body tagged "chapu")
// swung into the pile in crane mode takes the pile's stones into the hand.
#pragma once

#include "engine/class_value.hpp"
#include "engine/physics.hpp"
#include "engine/ref.hpp"
#include "engine/registry.hpp"
#include "engine/script.hpp"

namespace railsite {

class CraneLoading : public rs::Script {
public:
    /// The stones hanging in the hand after the pick-up.
    rs::Ref<rs::GameObject> StonesInHand;
    /// Shown during the pick-up.
    rs::Ref<rs::GameObject> msg;
    /// The pile; its box collider is disabled once the pile is picked up.
    rs::Ref<rs::GameObject> Sand;
    /// The first load hangs in the hand.
    static inline rs::ClassValue<bool> isLoadInHand{false};
    /// The first CraneLoading created, while it lives.
    static inline rs::ClassValue<rs::Ref<CraneLoading>> _ins{};
    /// The pile's stones: every object tagged "Sand" when the pile is created.
    rs::RefList<rs::GameObject> Stones_Obj;

    void awake() override;
    void onTriggerEnter(rs::Collider& other) override;

    static void describe(rs::TypeBuilder<CraneLoading>& t);

private:
    rs::Sequence pickUp(rs::Ref<rs::GameObject> entering);
};

}  // namespace railsite

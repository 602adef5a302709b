// The demolition worker: sets a charge at each of the two charge points, is offered the
// explode button at the detonation point, and blows the rock apart for the win.
#pragma once

#include "engine/physics.hpp"
#include "engine/ref.hpp"
#include "engine/registry.hpp"
#include "engine/script.hpp"
#include "engine/sequence.hpp"

namespace railsite {

class Player_Explosion : public rs::Script {
public:
    /// The worker's figure; its Animator's "Sit" is true while he kneels at a charge point.
    rs::Ref<rs::GameObject> Player;
    /// The two blast effects, shown for a moment when the charges fire.
    rs::Ref<rs::GameObject> Exp1;
    rs::Ref<rs::GameObject> Exp2;
    /// The explosion camera, shown when the explode button is pressed.
    rs::Ref<rs::GameObject> Ex_Cam;
    /// The explode button, offered at the detonation point.
    rs::Ref<rs::GameObject> Exp_Btn;
    /// The charges as placed at the first and second charge point.
    rs::Ref<rs::GameObject> Bomb1;
    rs::Ref<rs::GameObject> Bomb2;
    /// The charge carried in the worker's hand.
    rs::Ref<rs::GameObject> Bomb_InHand;
    /// The pieces of the rock; each becomes a loose physical body when the charges fire.
    rs::RefList<rs::GameObject> Stones_Parts;
    /// Where the worker stands to set the first and the second charge.
    rs::Ref<rs::GameObject> Position;
    rs::Ref<rs::GameObject> Position2;

    /// The explode button: fires the charges.
    void Exp();

    void onTriggerStay(rs::Collider& other) override;

    static void describe(rs::TypeBuilder<Player_Explosion>& t);

private:
    rs::Sequence Process();
    rs::Sequence Process_2();
    rs::Sequence Processing_Bomb();
    void standAt(const rs::GameObject& place);
    void setSit(bool on);
};

}  // namespace railsite

// The demolition worker.
#include "missions/Player_Explosion.hpp"

#include "engine/animation.hpp"
#include "level/GameManager.hpp"
#include "level/MyPathManager.hpp"

namespace railsite {

// Runs the demolition from trigger contacts and one button. Each charge point starts its own timed
// sequence and advances the guidance, while the detonation point only reveals the button. Pressing
// that button calls Exp, whose sequence fires the blast, loosens the rock and ends in the win.
void Player_Explosion::onTriggerStay(rs::Collider& other) {
    rs::GameObject& place = other.gameObject();
    // Each point is hidden on its first contact, so it acts once.
    if (place.compareTag("Explosion")) {
        place.setActive(false);
        Exp_Btn->setActive(true);
    }
    if (place.compareTag("Bomb1")) {
        place.setActive(false);
        startSequence(Process());
        MyPathManager::_instance->GoToNextCheckPoint();
    }
    if (place.compareTag("Bomb2")) {
        place.setActive(false);
        startSequence(Process_2());
        MyPathManager::_instance->GoToNextCheckPoint();
    }
}

// The first charge: he steps to its spot, kneels, sets it down and stands up again.
rs::Sequence Player_Explosion::Process() {
    // Placed before kneeling, so the crouch plays on the spot. He kneels at 0.2 s, the charge
    // appears at 0.5 s and he rises at 1.5 s.
    standAt(*Position);
    co_await wait(0.2f);
    setSit(true);
    co_await wait(0.3f);
    Bomb1->setActive(true);
    co_await wait(1);
    setSit(false);
}

// The second charge, the last one he carries.
rs::Sequence Player_Explosion::Process_2() {
    standAt(*Position2);
    co_await wait(0.2f);
    setSit(true);
    co_await wait(0.3f);
    Bomb2->setActive(true);
    co_await wait(1);
    setSit(false);
    // The carried charge stays in his hand through the first placement and goes only here, once he
    // has been told to stand up after the second.
    Bomb_InHand->setActive(false);
}

void Player_Explosion::Exp() {
    startSequence(Processing_Bomb());
    Ex_Cam->setActive(true);
}

// Counted from the press, the blasts show at 2.5 s, the pieces come loose at 2.8 s, the effects
// end at 3.2 s and the win follows at 4.7 s.
rs::Sequence Player_Explosion::Processing_Bomb() {
    co_await wait(2.5f);
    Exp1->setActive(true);
    Exp2->setActive(true);
    Bomb1->setActive(false);
    Bomb2->setActive(false);

    co_await wait(0.3f);
    // From here physics moves the pieces; a piece that is already loose keeps its one body.
    for (std::size_t i = 0; i < Stones_Parts.size(); ++i) {
        rs::GameObject& part = *Stones_Parts[i];
        if (!part.getComponent<rs::RigidBody>()) part.addComponent<rs::RigidBody>();
    }

    co_await wait(0.4f);
    Exp1->setActive(false);
    Exp2->setActive(false);

    co_await wait(1.5f);
    GameManager& gm = *GameManager::instance.get();
    // The character canvas and both joysticks are hidden before the win is declared.
    gm.charCanvas->setActive(false);
    gm.Left_Joy->setActive(false);
    gm.Right_Joy->setActive(false);
    gm.Win();
}

// Moves the object that carries this script, whereas setSit drives the Animator on Player.
void Player_Explosion::standAt(const rs::GameObject& place) {
    gameObject().setPosition(place.position());
    gameObject().setRotation(place.rotation());
}

void Player_Explosion::setSit(bool on) { Player->require<rs::Animator>("animator").setBool("Sit", on); }

void Player_Explosion::describe(rs::TypeBuilder<Player_Explosion>& t) {
    t.field("Player", &Player_Explosion::Player);
    t.field("Exp1", &Player_Explosion::Exp1);
    t.field("Exp2", &Player_Explosion::Exp2);
    t.field("Ex_Cam", &Player_Explosion::Ex_Cam);
    t.field("Exp_Btn", &Player_Explosion::Exp_Btn);
    t.field("Bomb1", &Player_Explosion::Bomb1);
    t.field("Bomb2", &Player_Explosion::Bomb2);
    t.field("Bomb_InHand", &Player_Explosion::Bomb_InHand);
    t.field("Stones_Parts", &Player_Explosion::Stones_Parts);
    t.field("Position", &Player_Explosion::Position);
    t.field("Position2", &Player_Explosion::Position2);
    t.method("Exp", &Player_Explosion::Exp);
}

RAILSITE_SCRIPT(Player_Explosion)

}  // namespace railsite

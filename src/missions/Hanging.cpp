// The four rod places, each used once; every place reached moves the guidance on.
#include "missions/Hanging.hpp"

#include "level/GameManager.hpp"
#include "level/MyPathManager.hpp"

namespace railsite {

// Turns the hook's contacts into rod steps: a pick-up tag shows the hanging rod, and its set-down
// tag swaps that rod for the installed one. Each place hides itself when reached, so it advances
// the guidance once. The second set-down also schedules the win.
void Hanging::onTriggerEnter(rs::Collider& other) {
    rs::GameObject& place = other.gameObject();
    if (place.compareTag("Line1")) {
        Rod1->setActive(true);
        place.setActive(false);
        MyPathManager::_instance->GoToNextCheckPoint();
    }
    if (place.compareTag("Line1_P")) {
        Rod1_Place->setActive(true);
        Rod1->setActive(false);
        place.setActive(false);
        MyPathManager::_instance->GoToNextCheckPoint();
    }
    if (place.compareTag("Line2")) {
        Rod2->setActive(true);
        place.setActive(false);
        MyPathManager::_instance->GoToNextCheckPoint();
    }
    if (place.compareTag("Line2_P")) {
        Rod2_Place->setActive(true);
        Rod2->setActive(false);
        place.setActive(false);
        MyPathManager::_instance->GoToNextCheckPoint();
        // Win is called by name one second later, so the installed rod is seen first; keep the
        // string equal to the name registered in describe.
        invoke("Win", 1);
    }
}

void Hanging::Win() { GameManager::instance->Win(); }

void Hanging::describe(rs::TypeBuilder<Hanging>& t) {
    t.field("Rod1", &Hanging::Rod1);
    t.field("Rod1_Place", &Hanging::Rod1_Place);
    t.field("Rod2", &Hanging::Rod2);
    t.field("Rod2_Place", &Hanging::Rod2_Place);
    t.method("Win", &Hanging::Win);
}

RAILSITE_SCRIPT(Hanging)

}  // namespace railsite

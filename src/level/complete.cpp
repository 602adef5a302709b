// The finish trigger of a train run.
#include "level/complete.hpp"

#include "level/GamePlay.hpp"

namespace railsite {

// Starts a sequence for whatever enters the trigger; reachFinish drops it at once unless it
// carries the finish tag. Otherwise the trains and views change immediately, and GamePlay hears of
// the win after the pause.
void complete::onTriggerEnter(rs::Collider& other) {
    startSequence(reachFinish(rs::Ref<rs::GameObject>(&other.gameObject())));
}

rs::Sequence complete::reachFinish(rs::Ref<rs::GameObject> entering) {
    if (!entering->compareTag("finish")) co_return;

    // Switched off before the wait, so the marker does not enter again meanwhile and complete the
    // level twice.
    entering->setActive(false);
    train1->pause();
    train2->pause();
    train3->pause();
    trainCam->setActive(false);
    liveCam->setActive(true);
    Passengers->setActive(true);

    co_await wait(5);

    GamePlay::Instance->LevelComplete();
}

void complete::describe(rs::TypeBuilder<complete>& t) {
    t.field("Passengers", &complete::Passengers);
    t.field("trainCam", &complete::trainCam);
    t.field("liveCam", &complete::liveCam);
    t.field("train1", &complete::train1);
    t.field("train2", &complete::train2);
    t.field("train3", &complete::train3);
}

RAILSITE_SCRIPT(complete)

}  // namespace railsite

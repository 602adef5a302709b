// The pickup of the checkpoint run.
#include "vehicles/PlayerScript_2.hpp"

#include "engine/rendering.hpp"
#include "level/GamePlay.hpp"
#include "level/MyPathManager.hpp"

namespace railsite {

namespace {
// Path marks are handled at once through trigger entries, while a collision with an obstacle
// starts a sequence that runs over several ticks and ends in the level's failure.
const rs::Color kRed{1, 0, 0, 1};
const rs::Color kWhite{1, 1, 1, 1};
}  // namespace

void PlayerScript_2::onTriggerEnter(rs::Collider& other) {
    rs::GameObject& mark = other.gameObject();
    if (!mark.compareTag("Path")) return;
    mark.setActive(false);
    MyPathManager::_instance->GoToNextCheckPoint();
}

void PlayerScript_2::onCollisionEnter(rs::Collider& other) {
    if (other.gameObject().compareTag("obstacle"))
        startSequence(HitObstacle(rs::Ref<rs::GameObject>(&other.gameObject())));
}

// The obstacle stays where it stands but no longer blocks, and flashes red and white.
rs::Sequence PlayerScript_2::HitObstacle(rs::Ref<rs::GameObject> obstacle) {
    // Done before the first wait, so that the vehicle is not held up while the obstacle flashes.
    obstacle->require<rs::BoxCollider>("box collider").setEnabled(false);
    beep->play();

    for (int flash = 0; flash < 4; ++flash) {
        co_await wait(0.3f);
        // Even flashes are red and odd ones white: red at 0.3 and 0.9 s, white at 0.6 and 1.2 s,
        // so the obstacle is left white.
        obstacle->require<rs::MeshRenderer>("renderer").setColor(flash % 2 == 0 ? kRed : kWhite);
    }

    co_await wait(0.3f);
    GamePlay::Instance->LevelFail();
}

void PlayerScript_2::describe(rs::TypeBuilder<PlayerScript_2>& t) { t.field("beep", &PlayerScript_2::beep); }

RAILSITE_SCRIPT(PlayerScript_2)

}  // namespace railsite

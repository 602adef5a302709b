// The roller of the roller run.
#include "vehicles/PlayerScript.hpp"

#include "engine/rendering.hpp"
#include "level/GameManager.hpp"
#include "level/GamePlay.hpp"

namespace railsite {

namespace {
const rs::Color kFlattened{0.5f, 0.5f, 0.5f, 1};
const rs::Color kRed{1, 0, 0, 1};
const rs::Color kWhite{1, 1, 1, 1};
}  // namespace

void PlayerScript::awake() {
    roller = rs::Ref<rs::GameObject>(find("BBC"));
    roller.setField("roller");  // so that a scene without "BBC" is named as this field's fault
}

void PlayerScript::update() { tempTire->setRotation(roller->rotation()); }

void PlayerScript::onTriggerEnter(rs::Collider& other) {
    startSequence(driveOver(rs::Ref<rs::GameObject>(&other.gameObject())));
}

rs::Sequence PlayerScript::driveOver(rs::Ref<rs::GameObject> passed) {
    if (passed->compareTag("pile")) {
        // Greyed as flattened, though it is hidden at once (a pile drawn by its children
        // keeps its colours).
        if (auto* look = passed->getComponent<rs::MeshRenderer>()) look->setColor(kFlattened);
        passed->setActive(false);
        count++;
    }
    if (passed->compareTag("prefinish")) {
        passed->setActive(false);
        FinishPoint->setActive(true);
    }
    if (passed->compareTag("Finish")) {
        co_await wait(1.0f);
        GameManager::instance->Win();
        passed->setActive(false);
    }
}

void PlayerScript::onCollisionEnter(rs::Collider& other) {
    if (other.gameObject().compareTag("obstacle"))
        startSequence(hitObstacle(rs::Ref<rs::GameObject>(&other.gameObject())));
}

rs::Sequence PlayerScript::hitObstacle(rs::Ref<rs::GameObject> obstacle) {
    obstacle->setActive(false);
    beep->play();
    // The hidden obstacle still flashes red and white, unseen; one drawn only by its
    // children does not flash, and the fail still follows.
    const rs::Color flashes[] = {kRed, kWhite, kRed, kWhite};
    for (const rs::Color& c : flashes) {
        co_await wait(0.3f);
        if (auto* look = obstacle->getComponent<rs::MeshRenderer>()) look->setColor(c);
    }
    co_await wait(0.3f);
    GamePlay::Instance->LevelFail();
}

void PlayerScript::describe(rs::TypeBuilder<PlayerScript>& t) {
    t.field("tempTire", &PlayerScript::tempTire);
    t.field("roller", &PlayerScript::roller);
    t.field("FinishPoint", &PlayerScript::FinishPoint);
    t.field("beep", &PlayerScript::beep);
    t.field("count", &PlayerScript::count);
}

RAILSITE_SCRIPT(PlayerScript)

}  // namespace railsite

// The sleeper shower.
#include "vehicles/Level2.hpp"

#include "engine/rendering.hpp"
#include "level/GamePlay.hpp"

namespace railsite {

namespace {
const rs::Color kTreated{0.5f, 0.5f, 0.5f, 1};
}  // namespace

// Pitched at 70 degrees, heading kept, rolled against the slider.
void Level2::fixedUpdate() {
    temp = mySlider->value;
    shower->setEulerAngles(rs::Vec3(70, shower->eulerAngles().y, -temp));
}

void Level2::onTriggerEnter(rs::Collider& other) {
    startSequence(Reach(rs::Ref<rs::GameObject>(&other.gameObject())));
}

rs::Sequence Level2::Reach(rs::Ref<rs::GameObject> reached) {
    // A treated sleeper's collider is off, so it reacts no more.
    if (reached->compareTag("wood")) {
        reached->require<rs::BoxCollider>("box collider").setEnabled(false);
        reached->require<rs::MeshRenderer>("renderer").setColor(kTreated);
    }

    if (reached->compareTag("finish")) {
        // The list is judged now; what is treated during the wait does not count.
        for (std::size_t i = 0; i < arr_of_Wood.size(); ++i)
            if (arr_of_Wood[i]->require<rs::BoxCollider>("box collider").enabled()) isFail = true;

        co_await wait(1);

        if (isFail)
            GamePlay::Instance->LevelFail();
        else
            GamePlay::Instance->LevelComplete();
    }
}

void Level2::describe(rs::TypeBuilder<Level2>& t) {
    t.field("mySlider", &Level2::mySlider);
    t.field("shower", &Level2::shower);
    t.field("arr_of_Wood", &Level2::arr_of_Wood);
    t.privateField("isFail", &Level2::isFail);
    t.privateField("temp", &Level2::temp);
}

RAILSITE_SCRIPT(Level2)

}  // namespace railsite

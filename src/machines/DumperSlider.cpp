// The dump truck of the panel levels.
#include "machines/DumperSlider.hpp"

#include "engine/rendering.hpp"
#include "level/GamePlay.hpp"

namespace railsite {

// Tips a truck bed by a slider and empties it at marked spots. Update turns the bed, while StayOn
// reads the same slider during contact with a spot and dumps once it is low enough. The spots' box
// colliders double as the record of work done: the finish reads them to choose between failing and
// completing the level.
void DumperSlider::start() {
    slider->setActive(false);
    isFail = false;
    Counter = 0;
}

void DumperSlider::update() {
    temp = mySlider->value;
    dumper->setLocalEulerAngles(rs::Vec3(temp, 0, 0));
}

// Every physics tick of the stay starts its own run.
void DumperSlider::onTriggerStay(rs::Collider& other) {
    startSequence(StayOn(rs::Ref<rs::GameObject>(&other.gameObject())));
}

rs::Sequence DumperSlider::StayOn(rs::Ref<rs::GameObject> body) {
    if (body->compareTag("stonefall")) {
        Btn->setActive(true);
        // The value -100 itself dumps, -99 does not.
        if (mySlider->value <= -100) {
            // The box collider is the spot's only one: once off, the spot reports no more.
            body->require<rs::MeshRenderer>("renderer").setEnabled(false);
            body->require<rs::BoxCollider>("box collider").setEnabled(false);
            body->child(0).setActive(true);
            // Load pieces go in list order whichever spot is used: the second dump hides entry 1.
            // The list therefore needs an entry for each dump.
            arr_of_stones_Temp[Counter]->setActive(false);
            // Raised before the wait, so a dump at another spot within the 2 s takes the next
            // piece.
            Counter++;
            parti->setActive(true);
            co_await wait(2.0f);
            parti->setActive(false);
        }
    } else if (body->compareTag("finish")) {
        for (auto& spot : arr_of_stones)
            if (spot->require<rs::BoxCollider>("box collider").enabled()) isFail = true;
        co_await wait(1.0f);
        if (isFail)
            GamePlay::Instance->LevelFail();
        else
            GamePlay::Instance->LevelComplete();
    }
}

// Affects only what is shown; update reads mySlider in either case.
void DumperSlider::ShowDumperButton() { slider->setActive(true); }

void DumperSlider::describe(rs::TypeBuilder<DumperSlider>& t) {
    t.field("mySlider", &DumperSlider::mySlider);
    t.field("dumper", &DumperSlider::dumper);
    t.field("slider", &DumperSlider::slider);
    t.field("Btn", &DumperSlider::Btn);
    t.field("parti", &DumperSlider::parti);
    t.field("temp", &DumperSlider::temp);
    t.privateField("isFail", &DumperSlider::isFail);
    t.privateField("Counter", &DumperSlider::Counter);
    t.field("arr_of_stones", &DumperSlider::arr_of_stones);
    t.field("arr_of_stones_Temp", &DumperSlider::arr_of_stones_Temp);
    t.method("ShowDumperButton", &DumperSlider::ShowDumperButton);
}

RAILSITE_SCRIPT(DumperSlider)

}  // namespace railsite

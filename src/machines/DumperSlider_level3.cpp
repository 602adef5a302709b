// The excavator level's dump truck.
#include "machines/DumperSlider_level3.hpp"

#include "engine/rendering.hpp"
#include "level/GameManager.hpp"
#include "level/GamePlay.hpp"

namespace railsite {

// Tips a truck bed by a slider and empties it at marked spots, with two ways to end the level.
// Enough finished dumps make update ask GameManager for the win, while reaching the finish has
// StayOn check the spots and report to GamePlay. Counter picks the load piece at the start of a
// dump; count rises at its end.
void DumperSlider_level3::start() {
    slider->setActive(false);
    isFail = false;
    Counter = 0;
    Btn->setActive(true);
}

void DumperSlider_level3::update() {
    // StayOn tests this stored value, so a dump depends on the slider as last read here.
    temp = mySlider->value;
    dumper->setLocalEulerAngles(rs::Vec3(temp, 0, 0));
    // Asked again on every frame once nine dumps are done.
    if (count > 8) GameManager::instance->Win();
}

// Every physics tick of the stay starts its own run.
void DumperSlider_level3::onTriggerStay(rs::Collider& other) {
    startSequence(StayOn(rs::Ref<rs::GameObject>(&other.gameObject())));
}

rs::Sequence DumperSlider_level3::StayOn(rs::Ref<rs::GameObject> body) {
    if (body->compareTag("stonefall")) {
        // Both bounds excluded: -90 and -121 do not dump.
        if (temp < -90 && temp > -121) {
            debugLog("Dump");
            body->require<rs::MeshRenderer>("renderer").setEnabled(false);
            // Must come before the wait: with its collider still on, the spot would start another
            // dump on the next physics tick.
            body->require<rs::BoxCollider>("box collider").setEnabled(false);
            body->child(0).setActive(true);
            // Pieces are hidden in list order, not matched to the spot: the third dump hides entry
            // 2.
            arr_of_stones_Temp[Counter]->setActive(false);
            Counter++;
            parti->setActive(true);
            co_await wait(2.0f);
            parti->setActive(false);
            // Counted after the particles stop, so the win follows the ninth dump by about 2 s.
            count++;
        }
    } else if (body->compareTag("finish")) {
        // An enabled collider means a spot not yet filled, and one such spot is enough to fail.
        // The check precedes the wait, so a spot filled during that second does not change this
        // run's finding.
        for (auto& spot : arr_of_stones)
            if (spot->require<rs::BoxCollider>("box collider").enabled()) isFail = true;
        co_await wait(1.0f);
        if (isFail)
            GamePlay::Instance->LevelFail();
        else
            GamePlay::Instance->LevelComplete();
    }
}

void DumperSlider_level3::ShowDumperButton() { slider->setActive(true); }

void DumperSlider_level3::describe(rs::TypeBuilder<DumperSlider_level3>& t) {
    t.field("mySlider", &DumperSlider_level3::mySlider);
    t.field("dumper", &DumperSlider_level3::dumper);
    t.field("slider", &DumperSlider_level3::slider);
    t.field("Btn", &DumperSlider_level3::Btn);
    t.field("parti", &DumperSlider_level3::parti);
    t.field("temp", &DumperSlider_level3::temp);
    t.privateField("isFail", &DumperSlider_level3::isFail);
    t.privateField("Counter", &DumperSlider_level3::Counter);
    t.field("arr_of_stones", &DumperSlider_level3::arr_of_stones);
    t.field("arr_of_stones_Temp", &DumperSlider_level3::arr_of_stones_Temp);
    t.field("count", &DumperSlider_level3::count);
    t.method("ShowDumperButton", &DumperSlider_level3::ShowDumperButton);
}

RAILSITE_SCRIPT(DumperSlider_level3)

}  // namespace railsite

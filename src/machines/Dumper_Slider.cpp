// A slider-tipped dump truck with checkpoint markers and a finish that completes the level.
#include "machines/Dumper_Slider.hpp"

#include "engine/ui.hpp"
#include "level/GamePlay.hpp"
#include "level/MyPathManager.hpp"

namespace railsite {

void Dumper_Slider::update() {
    temp_MainSlider = MainSlider->require<rs::Slider>("slider").value;
    MainBody->setLocalEulerAngles(rs::Vec3(temp_MainSlider, 0, 0));
}

void Dumper_Slider::onTriggerEnter(rs::Collider& other) {
    rs::GameObject& place = other.gameObject();
    if (place.compareTag("Path")) {
        place.setActive(false);
        MyPathManager::_instance->GoToNextCheckPoint();
    } else if (place.compareTag("Finish")) {
        // This truck runs in the extended menu's levels, which end on the panel controller's
        // panels: showing the level controller's win panel instead left time running behind
        // it, offered that flow's NEXT, and unlocked nothing.
        GamePlay::Instance->LevelComplete();
    }
}

void Dumper_Slider::describe(rs::TypeBuilder<Dumper_Slider>& t) {
    t.field("MainBody", &Dumper_Slider::MainBody);
    t.field("temp_MainSlider", &Dumper_Slider::temp_MainSlider);
    t.field("MainSlider", &Dumper_Slider::MainSlider);
}

RAILSITE_SCRIPT(Dumper_Slider)

}  // namespace railsite

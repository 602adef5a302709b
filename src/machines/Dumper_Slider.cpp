// A slider-tipped dump truck with checkpoint markers and a win-panel finish.
#include "machines/Dumper_Slider.hpp"

#include "engine/ui.hpp"
#include "level/GameManager.hpp"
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
        // Only the panel: time runs on and nothing is stored.
        GameManager::instance->Win_Panel->setActive(true);
    }
}

void Dumper_Slider::describe(rs::TypeBuilder<Dumper_Slider>& t) {
    t.field("MainBody", &Dumper_Slider::MainBody);
    t.field("temp_MainSlider", &Dumper_Slider::temp_MainSlider);
    t.field("MainSlider", &Dumper_Slider::MainSlider);
}

RAILSITE_SCRIPT(Dumper_Slider)

}  // namespace railsite

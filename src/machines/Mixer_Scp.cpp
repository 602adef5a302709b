// The concrete mixer truck.
#include "machines/Mixer_Scp.hpp"

#include "level/GameManager.hpp"
#include "level/MyPathManager.hpp"
#include "machines/Rotate.hpp"

namespace railsite {

// Reacts to the tag of whatever trigger the truck enters: a mixing place reveals the level
// controller's button and icon, a path marker advances the guidance, and the finish reports the
// win. Rotation starts the drum by enabling its Rotate script. Sprite_Off follows two seconds
// after the mixing place and hides the icon alone, leaving the button up.
void Mixer_Scp::onTriggerEnter(rs::Collider& other) {
    rs::GameObject& place = other.gameObject();
    if (place.compareTag("Mixer")) {
        GameManager::instance->Mixer_Btn->setActive(true);
        GameManager::instance->Mixer_Btn_Icon->setActive(true);
        invoke("Sprite_Off", 2.0f);
    } else if (place.compareTag("Path")) {
        // The guidance hides its current marker; the one entered is left as it is.
        MyPathManager::_instance->GoToNextCheckPoint();
    } else if (place.compareTag("Finish")) {
        GameManager::instance->Win();
        place.setActive(false);
    }
}

void Mixer_Scp::Rotation() {
    Mix_Back->require<Rotate>("Rotate script").setEnabled(true);
    Mat->setActive(true);
}

void Mixer_Scp::Sprite_Off() { GameManager::instance->Mixer_Btn_Icon->setActive(false); }

void Mixer_Scp::describe(rs::TypeBuilder<Mixer_Scp>& t) {
    t.field("Mix_Back", &Mixer_Scp::Mix_Back);
    t.field("Mat", &Mixer_Scp::Mat);
    t.method("Rotation", &Mixer_Scp::Rotation);
    // This name must match the string passed to invoke.
    t.method("Sprite_Off", &Mixer_Scp::Sprite_Off);
}

RAILSITE_SCRIPT(Mixer_Scp)

}  // namespace railsite

// Pedestrian and traffic accidents of the player's vehicle.
#include "passengers/RayCastPublic.hpp"

#include "engine/audio.hpp"

namespace railsite {

void RayCastPublic::start() {
    publicDie = false;
    accident = false;
}

// The impact sounds are switched off in content; switching one on plays it.
void RayCastPublic::onTriggerEnter(rs::Collider& other) {
    rs::GameObject& hit = other.gameObject();
    if (hit.compareTag("Public")) {
        gameObject().require<rs::AudioSource>("audio source").setEnabled(true);
        bloodPublic->setActive(true);
        publicDie = true;
    }
    if (hit.compareTag("Traffic")) {
        hit.require<rs::AudioSource>("audio source").setEnabled(true);
        breakMirrior->setActive(true);
        accident = true;
    }
}

void RayCastPublic::describe(rs::TypeBuilder<RayCastPublic>& t) {
    t.field("bloodPublic", &RayCastPublic::bloodPublic);
    t.field("breakMirrior", &RayCastPublic::breakMirrior);
    t.classField("publicDie", &publicDie);
    t.classField("accident", &accident);
}

RAILSITE_SCRIPT(RayCastPublic)

}  // namespace railsite

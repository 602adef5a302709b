// The paving run's vehicle.
#include "vehicles/Player_8.hpp"

#include "engine/rendering.hpp"
#include "level/GameManager.hpp"
#include "level/MyPathManager.hpp"

namespace railsite {

// One trigger handler sorts what the vehicle passes by tag and acts within the same call, with no
// delay before the win. Marks are hidden as they are passed, while wooden items stay visible in
// their new material.
void Player_8::onTriggerEnter(rs::Collider& other) {
    rs::GameObject& passed = other.gameObject();
    if (passed.compareTag("wood")) {
        particles->setActive(true);
        passed.require<rs::MeshRenderer>("renderer").setMaterial(bajri);
        // Counts entries: an item entered twice counts twice.
        count++;
    }
    if (passed.compareTag("Finish")) {
        GameManager::instance->Win();
        passed.setActive(false);
    }
    if (passed.compareTag("Path")) {
        // Hidden before the guidance moves on, so that this call cannot undo what the manager
        // shows next.
        passed.setActive(false);
        MyPathManager::_instance->GoToNextCheckPoint();
    }
    if (passed.compareTag("Water_Path")) {
        passed.setActive(false);
        water_particle->setActive(true);
        MyPathManager::_instance->GoToNextCheckPoint();
    }
}

void Player_8::describe(rs::TypeBuilder<Player_8>& t) {
    t.field("bajri", &Player_8::bajri);
    t.field("particles", &Player_8::particles);
    t.field("water_particle", &Player_8::water_particle);
    t.field("count", &Player_8::count);
}

RAILSITE_SCRIPT(Player_8)

}  // namespace railsite

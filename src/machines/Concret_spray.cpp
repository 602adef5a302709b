// The concrete spray boom.
#include "machines/Concret_spray.hpp"

#include "engine/rendering.hpp"
#include "level/GameManager.hpp"

namespace railsite {

void Concret_spray::onTriggerEnter(rs::Collider& other) {
    rs::GameObject& place = other.gameObject();
    if (place.compareTag("Tile")) {
        // Collider off: a sprayed tile reports no further contact.
        place.require<rs::MeshCollider>("mesh collider").setEnabled(false);
        // Each renderer owns its material, so tiles that looked alike stay as they were.
        place.require<rs::MeshRenderer>("renderer").setColor(rs::Color{0.5f, 0.5f, 0.5f, 1.0f});
    } else if (place.compareTag("Finish")) {
        place.setActive(false);
        GameManager::instance->Win();
    }
}

void Concret_spray::describe(rs::TypeBuilder<Concret_spray>&) {}

RAILSITE_SCRIPT(Concret_spray)

}  // namespace railsite

// Whether a collider belongs to the player's vehicle: its topmost parent is tagged "Player".
#pragma once

#include "engine/game_object.hpp"
#include "engine/physics.hpp"

namespace railsite {

inline bool belongsToPlayer(rs::Collider& c) { return c.gameObject().root().compareTag("Player"); }

}  // namespace railsite

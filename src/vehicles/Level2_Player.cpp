// The shower car of the sleeper shower run.
#include "vehicles/Level2_Player.hpp"

namespace railsite {

// It never stops or turns by itself; the level's end freezes it with the rest of the game.
void Level2_Player::update() { gameObject().translate(rs::Vec3(0, 0, 1) * movingSpeed * deltaTime() * 0.4f); }

void Level2_Player::describe(rs::TypeBuilder<Level2_Player>& t) {
    t.field("movingSpeed", &Level2_Player::movingSpeed);
}

RAILSITE_SCRIPT(Level2_Player)

}  // namespace railsite

// Raises the unlock mark of the panel-controller flow each time its object is shown.
#include "frontend/LevelLock.hpp"

#include "core/game.hpp"
#include "engine/store.hpp"
#include "frontend/MainMenu.hpp"

namespace railsite {

void LevelLock::onEnable() {
    const int levels = store().getInt(keys::kLevels, 0);
    const int t = MainMenu::levelNo + 1;
    if (levels < t) store().setInt(keys::kLevels, t);
}

void LevelLock::describe(rs::TypeBuilder<LevelLock>&) {}

RAILSITE_SCRIPT(LevelLock)

}  // namespace railsite

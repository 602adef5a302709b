// Unlock display of the panel-controller flow's level list.
#include "frontend/LevelLockImages.hpp"

#include <string>

#include "core/game.hpp"
#include "engine/store.hpp"

namespace railsite {

void LevelLockImages::start() {
    const int value = store().getInt(keys::kLevels, 0);
    debugLog("No: " + std::to_string(store().getInt(keys::kLevels, 0)));
    unlock(value);
}

// Never locks a button; a mark beyond the list unlocks the whole list and stops there.
void LevelLockImages::unlock(int a) {
    for (int k = 0; k + 2 <= a && k < levels.count(); ++k) levels[k]->interactable = true;
}

void LevelLockImages::describe(rs::TypeBuilder<LevelLockImages>& t) { t.field("levels", &LevelLockImages::levels); }

RAILSITE_SCRIPT(LevelLockImages)

}  // namespace railsite

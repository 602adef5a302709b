// Level button lock from the stored unlock flag of the level-controller flow.
#include "frontend/LevelUnlocked.hpp"

#include "core/game.hpp"
#include "engine/store.hpp"
#include "engine/ui.hpp"
#include "frontend/LevelName.hpp"

namespace railsite {

void LevelUnlocked::start() {
    LevelNumber = levelNumberFromName(gameObject().name());
    // The key takes the name as written, as the menu formed it, not the parsed number.
    const int flag = store().getInt(keys::kLevelUnlocked + gameObject().name(), 0);
    if (flag == 0) gameObject().require<rs::Button>("button").interactable = false;
    if (flag == 1) gameObject().require<rs::Button>("button").interactable = true;
}

void LevelUnlocked::describe(rs::TypeBuilder<LevelUnlocked>& t) { t.privateField("LevelNumber", &LevelUnlocked::LevelNumber); }

RAILSITE_SCRIPT(LevelUnlocked)

}  // namespace railsite

// On each level button of the main menu: makes the button pressable or not from its stored
// unlock flag, read once when the button is created.
#pragma once

#include "engine/registry.hpp"
#include "engine/script.hpp"

namespace railsite {

class LevelUnlocked : public rs::Script {
public:
    void start() override;

    static void describe(rs::TypeBuilder<LevelUnlocked>& t);

private:
    // The level number the object's name spells; nothing reads it.
    int LevelNumber = 0;
};

}  // namespace railsite

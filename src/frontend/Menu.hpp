// The main menu of the level-controller flow: unlock entries, the next-level request,
// the level list, the sound toggle, the links and the exit.
//
// A level button hands itself to Level_selection: a binding carries one text, so the
// button's onClick passes the path of its own object ("Menu/Level_Selection/7"); the menu finds
// that object and reads the level number from its name.
#pragma once

#include <string>

#include "engine/assets.hpp"
#include "engine/class_value.hpp"
#include "engine/game_object.hpp"
#include "engine/ref.hpp"
#include "engine/registry.hpp"
#include "engine/script.hpp"
#include "engine/ui.hpp"

namespace railsite {

class Menu : public rs::Script {
public:
    /// The home panel.
    rs::Ref<rs::GameObject> Menu_Panel;
    /// The level list holding the level buttons.
    rs::Ref<rs::GameObject> Level_Selection;
    /// Shown from a level choice until the gameplay scene loads.
    rs::Ref<rs::GameObject> Loading;
    /// Sound toggle state: 0 sound on, 1 sound off.
    int count = 0;
    /// The sound toggle button; its image shows the state.
    rs::Ref<rs::Button> SoundBtn;
    /// Carrier object renamed to the next level number for the next-level step.
    rs::Ref<rs::GameObject> temp;
    /// Sound button images for sound on and off.
    rs::Sprite soundOn;
    rs::Sprite soundOff;
    /// Level number last chosen through this menu, kept for the whole run.
    static inline rs::ClassValue<int> levelnum{0};
    /// The level buttons, first level first, each named with its decimal level number.
    rs::RefList<rs::GameObject> LevelsArray;

    void awake() override;
    void start() override;

    /// Dispatcher of the menu's command words (exact match).
    void Menu_Function(std::string btn);
    /// Level choice by the object at this path (a level button passing itself).
    void Level_selection(std::string obj);
    /// Level choice by the object itself; its name is the level number.
    void Level_selection(rs::GameObject& obj);
    /// Loads the gameplay scene; run as a delayed call.
    void Loading_Activity();

    static void describe(rs::TypeBuilder<Menu>& t);
};

}  // namespace railsite

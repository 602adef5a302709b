// The extended menu of the panel-controller flow: panels by child index, a three-page level
// list, game modes, control style, sound by master volume, the upgrade purchase, links, exit.
//
// Children of the menu object, as the words use them: 0 loading, 1 home, 2 level list,
// 3 exit confirmation (also shown after a mode choice), 4 control style, 5 upgrade and
// modes, 6 message (its child 0 carries the message label).
//
// Level_selection takes the path of the object whose name is the level number: a binding
// carries one text, so a button passes the path of an object named with that number.
#pragma once

#include <string>

#include "engine/class_value.hpp"
#include "engine/game_object.hpp"
#include "engine/ref.hpp"
#include "engine/registry.hpp"
#include "engine/script.hpp"
#include "engine/sequence.hpp"

namespace railsite {

class MainMenu : public rs::Script {
public:
    /// Game modes of the extended menu.
    enum class mode { checkpoint = 0, challenging = 1, free = 2 };

    /// Level number chosen by a level word, for the whole run.
    static inline rs::ClassValue<int> levelNo{0};
    /// 1 after the sound was found or set on, 0 after it was found or set off.
    static inline rs::ClassValue<int> soundNo{0};
    /// Nothing sets or reads it.
    static inline rs::ClassValue<int> controlNo{0};
    /// Set to 1 whenever the menu is created.
    static inline rs::ClassValue<int> carNumber{0};
    /// The three pages of the level list.
    rs::Ref<rs::GameObject> firstHalf;
    rs::Ref<rs::GameObject> secondHalf;
    rs::Ref<rs::GameObject> thirdHalf;
    /// Page buttons: rightBtn on the first page, rightBtn2 and leftBtn on the second,
    /// leftBtn2 on the third.
    rs::Ref<rs::GameObject> rightBtn;
    rs::Ref<rs::GameObject> rightBtn2;
    rs::Ref<rs::GameObject> leftBtn;
    rs::Ref<rs::GameObject> leftBtn2;
    /// Loading panel shown by Level_selection.
    rs::Ref<rs::GameObject> Loading;
    /// Level list shown by the word "playing".
    rs::Ref<rs::GameObject> Level_Selection;
    /// Sound buttons: SoundOn is shown while the sound is on, SoundOff while it is off.
    rs::Ref<rs::GameObject> SoundOn;
    rs::Ref<rs::GameObject> SoundOff;
    /// Game mode chosen, for the whole run.
    static inline rs::ClassValue<mode> myMode{mode::checkpoint};
    /// Next-level request of this flow: set and cleared by the gameplay panel controller.
    static inline rs::ClassValue<bool> isNext{false};

    void start() override;
    void update() override;

    /// Dispatcher of every button of this menu (trimmed, lower-cased).
    void MenuSelection(std::string str);
    /// Level choice by the object at this path; its name is the level number.
    void Level_selection(std::string obj);
    /// Level choice by the object itself.
    void Level_selection(rs::GameObject& obj);
    /// Loads the gameplay scene; run as a delayed call.
    void Loading_Activity();

    static void describe(rs::TypeBuilder<MainMenu>& t);

private:
    // Kept for the scene-load handle the menu never uses.
    int myAsync = 0;

    rs::Sequence load_Loading();
    rs::Sequence loadUpgrade();
    // The page words' effects: the first, second or third page with its page buttons.
    void showFirstPage();
    void showSecondPage();
    void showThirdPage();
    rs::Sequence Not_EnoughCash();
};

}  // namespace railsite

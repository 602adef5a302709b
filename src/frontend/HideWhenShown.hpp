// On a panel that must never be seen over another one: whenever it is shown, the objects in
// `hides` go at once, before the frame is drawn (the menu scene's first frame included, when
// a next-level request opens the extended menu's level list over the main menu's home).
#pragma once

#include "engine/ref.hpp"
#include "engine/registry.hpp"
#include "engine/script.hpp"

namespace railsite {

class HideWhenShown : public rs::Script {
public:
    /// The objects hidden whenever this object is shown.
    rs::RefList<rs::GameObject> hides;

    void onEnable() override;

    static void describe(rs::TypeBuilder<HideWhenShown>& t);
};

}  // namespace railsite

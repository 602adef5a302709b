// Hides other objects whenever its own object is shown.
#include "frontend/HideWhenShown.hpp"

namespace railsite {

void HideWhenShown::onEnable() {
    for (auto& other : hides) other->setActive(false);
}

void HideWhenShown::describe(rs::TypeBuilder<HideWhenShown>& t) { t.field("hides", &HideWhenShown::hides); }

RAILSITE_SCRIPT(HideWhenShown)

}  // namespace railsite

// Ad placement on a panel: a top-left banner and an interstitial while shown, the top-right banner after.
#include "frontend/Panel_Ads.hpp"

#include "engine/services.hpp"

namespace railsite {

void Panel_Ads::onEnable() {
    ads().showTopLeftBanner();
    ads().showInterstitial();
}

void Panel_Ads::onDisable() {
    ads().hideTopLeftBanner();
    ads().showTopRightBanner();
}

void Panel_Ads::describe(rs::TypeBuilder<Panel_Ads>&) {}

RAILSITE_SCRIPT(Panel_Ads)

}  // namespace railsite

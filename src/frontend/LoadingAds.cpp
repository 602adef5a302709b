// Ad placement on a loading panel: an interstitial when shown, both top banners hidden after.
#include "frontend/LoadingAds.hpp"

#include "engine/services.hpp"

namespace railsite {

void LoadingAds::onEnable() {
    ads().showInterstitial();
}

void LoadingAds::onDisable() {
    ads().hideTopLeftBanner();
    ads().hideTopRightBanner();
}

void LoadingAds::describe(rs::TypeBuilder<LoadingAds>&) {}

RAILSITE_SCRIPT(LoadingAds)

}  // namespace railsite

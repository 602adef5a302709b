// Ad placement on a loading panel: an interstitial when shown, both top banners hidden after.
#pragma once

#include "engine/registry.hpp"
#include "engine/script.hpp"

namespace railsite {

class LoadingAds : public rs::Script {
public:
    void onEnable() override;
    void onDisable() override;

    static void describe(rs::TypeBuilder<LoadingAds>& t);
};

}  // namespace railsite

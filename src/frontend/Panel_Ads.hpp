// Ad placement on a panel: a top-left banner and an interstitial while shown, the top-right banner after.
#pragma once

#include "engine/registry.hpp"
#include "engine/script.hpp"

namespace railsite {

class Panel_Ads : public rs::Script {
public:
    void onEnable() override;
    void onDisable() override;

    static void describe(rs::TypeBuilder<Panel_Ads>& t);
};

}  // namespace railsite

// Ad placement kept on its panel; it requests no ads, shown or hidden.
#pragma once

#include "engine/registry.hpp"
#include "engine/script.hpp"

namespace railsite {

class BannerAds : public rs::Script {
public:
    static void describe(rs::TypeBuilder<BannerAds>& t);
};

}  // namespace railsite

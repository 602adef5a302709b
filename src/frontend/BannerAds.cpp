// Ad placement kept on its panel; it requests no ads, shown or hidden.
#include "frontend/BannerAds.hpp"

namespace railsite {

void BannerAds::describe(rs::TypeBuilder<BannerAds>&) {}

RAILSITE_SCRIPT(BannerAds)

}  // namespace railsite

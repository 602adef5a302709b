// Ad placement kept on its panel; it requests no ads, shown or hidden.
#include "frontend/LevelCompleteAds.hpp"

namespace railsite {

void LevelCompleteAds::describe(rs::TypeBuilder<LevelCompleteAds>&) {}

RAILSITE_SCRIPT(LevelCompleteAds)

}  // namespace railsite

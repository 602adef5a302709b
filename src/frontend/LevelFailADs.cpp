// Ad placement kept on its panel; it requests no ads, shown or hidden.
#include "frontend/LevelFailADs.hpp"

namespace railsite {

void LevelFailADs::describe(rs::TypeBuilder<LevelFailADs>&) {}

RAILSITE_SCRIPT(LevelFailADs)

}  // namespace railsite

// Restores normal game speed when its object is created.
#include "frontend/Loading2.hpp"

namespace railsite {

void Loading2::start() { setTimeScale(1); }

void Loading2::describe(rs::TypeBuilder<Loading2>&) {}

RAILSITE_SCRIPT(Loading2)

}  // namespace railsite

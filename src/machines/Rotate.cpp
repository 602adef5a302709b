// Spins its object a fixed angle per frame.
#include "machines/Rotate.hpp"

namespace railsite {

// Per frame, not per second: the rate follows the frame rate and goes on at time scale 0.
void Rotate::update() { gameObject().rotate(rs::Vec3(0, 0, 2)); }

void Rotate::describe(rs::TypeBuilder<Rotate>&) {}

RAILSITE_SCRIPT(Rotate)

}  // namespace railsite

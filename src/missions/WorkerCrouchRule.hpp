// The game's rule for the worker's crouch: in the track-building and screwing levels of the
// extended menu the worker crouches while his mission script has him at work.
#pragma once

#include "engine/character.hpp"

namespace railsite {

/// On each movement step: crouched while on the ground and asked to, or where there is no
/// room to stand; else stood up, and then in the extended menu's level 6 (once the pick or
/// drop button was pressed) he follows `Player_Track_Build`'s crouch, in level 7
/// `Player_Mcanic`'s. The game installs it as the run-wide rule of every character controller.
bool workerCrouchRule(const rs::CrouchQuery& q);

}  // namespace railsite

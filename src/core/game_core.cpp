// Shared game values used by several script folders.
#include "core/game.hpp"

// Keeps a checkpoint marker turning by a fixed angle on every frame tick.
#pragma once

#include "engine/script.hpp"

namespace railsite {

class RotateCheckpoint : public rs::Script {
public:
    /// Degrees per frame tick (not per second: the turn goes on while the game is paused).
    float rotateSpeed = 2;
    /// Axis to turn about; only the first set flag in the order X, Y, Z counts.
    bool rotateX = false;
    bool rotateY = false;
    bool rotateZ = false;

    void update() override;

    static void describe(rs::TypeBuilder<RotateCheckpoint>& t);
};

}  // namespace railsite

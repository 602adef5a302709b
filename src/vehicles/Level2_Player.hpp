// The shower car of the sleeper shower run: drives itself straight ahead at a fixed speed.
#pragma once

#include "engine/script.hpp"

namespace railsite {

class Level2_Player : public rs::Script {
public:
    /// Speed factor: the car advances 0.4 × movingSpeed units a second.
    float movingSpeed = 0;

    void update() override;

    static void describe(rs::TypeBuilder<Level2_Player>& t);
};

}  // namespace railsite

// Spins its object 2 degrees a frame about its own Z axis (the mixer drum).
#pragma once

#include "engine/registry.hpp"
#include "engine/script.hpp"

namespace railsite {

class Rotate : public rs::Script {
public:
    void update() override;

    static void describe(rs::TypeBuilder<Rotate>& t);
};

}  // namespace railsite

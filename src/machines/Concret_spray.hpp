// The concrete spray boom: every ground tile it passes turns concrete grey once, and its
// finish wins the level.
#pragma once

#include "engine/physics.hpp"
#include "engine/registry.hpp"
#include "engine/script.hpp"

namespace railsite {

class Concret_spray : public rs::Script {
public:
    void onTriggerEnter(rs::Collider& other) override;

    static void describe(rs::TypeBuilder<Concret_spray>& t);
};

}  // namespace railsite

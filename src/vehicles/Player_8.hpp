// The paving run's vehicle: covers each wooden item it passes with ballast, shows its
// effects, advances the guidance at the path and water-path marks and wins at the finish.
#pragma once

#include "engine/assets.hpp"
#include "engine/physics.hpp"
#include "engine/ref.hpp"
#include "engine/registry.hpp"
#include "engine/script.hpp"

namespace railsite {

class Player_8 : public rs::Script {
public:
    /// The material given to each wooden item passed.
    rs::Material bajri;
    /// Shown when a wooden item is passed.
    rs::Ref<rs::GameObject> particles;
    /// Shown when a water-path mark is passed.
    rs::Ref<rs::GameObject> water_particle;
    /// Wooden items passed.
    int count = 0;

    void onTriggerEnter(rs::Collider& other) override;

    static void describe(rs::TypeBuilder<Player_8>& t);
};

}  // namespace railsite

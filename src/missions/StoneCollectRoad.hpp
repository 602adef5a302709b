// Counts the stones that enter its trigger volume and raises a class-wide flag once that
// count equals the number of stones still present.
#pragma once

#include "engine/class_value.hpp"
#include "engine/physics.hpp"
#include "engine/ref.hpp"
#include "engine/registry.hpp"
#include "engine/script.hpp"

namespace railsite {

class StoneCollectRoad : public rs::Script {
public:
    /// Set once the entries equal the stones present; never set back.
    static inline rs::ClassValue<bool> stoneCount{false};
    /// The shown objects tagged "StoneCount", refreshed on every frame tick.
    rs::RefList<rs::GameObject> stone;
    /// Entries of objects tagged "StoneCount" (a second entry of the same stone counts too).
    int temp = 0;

    void awake() override;
    void update() override;
    void onTriggerEnter(rs::Collider& other) override;

    static void describe(rs::TypeBuilder<StoneCollectRoad>& t);
};

}  // namespace railsite

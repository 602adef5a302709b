// A parking bay with a class-wide flag of its own: true while the player's vehicle stands in
// any bay of this class. Any of the vehicle's colliders entering sets it, any leaving clears it.
#pragma once

#include "engine/class_value.hpp"
#include "engine/physics.hpp"
#include "engine/script.hpp"

namespace railsite {

class parkingPoint2 : public rs::Script {
public:
    /// True while the player's vehicle is in a bay of this class.
    static inline rs::ClassValue<bool> parkOk{false};

    void start() override;
    void onTriggerEnter(rs::Collider& other) override;
    void onTriggerExit(rs::Collider& other) override;

    static void describe(rs::TypeBuilder<parkingPoint2>& t);
};

}  // namespace railsite

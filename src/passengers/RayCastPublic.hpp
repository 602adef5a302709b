// On the player's vehicle: running into a pedestrian or into traffic plays the impact sound,
// shows an effect and raises a class-wide flag. It does not end the level.
#pragma once

#include "engine/class_value.hpp"
#include "engine/physics.hpp"
#include "engine/ref.hpp"
#include "engine/script.hpp"

namespace railsite {

class RayCastPublic : public rs::Script {
public:
    /// Shown when a pedestrian is hit.
    rs::Ref<rs::GameObject> bloodPublic;
    /// Shown when traffic is hit (a broken mirror).
    rs::Ref<rs::GameObject> breakMirrior;
    /// True once a pedestrian has been hit.
    static inline rs::ClassValue<bool> publicDie{false};
    /// True once traffic has been hit.
    static inline rs::ClassValue<bool> accident{false};

    void start() override;
    void onTriggerEnter(rs::Collider& other) override;

    static void describe(rs::TypeBuilder<RayCastPublic>& t);
};

}  // namespace railsite

// The truck body of the crane loading level: takes the two loads from the crane's hand and,
// once both are in, ends the level as won.
#pragma once

#include "engine/physics.hpp"
#include "engine/ref.hpp"
#include "engine/registry.hpp"
#include "engine/script.hpp"

namespace railsite {

class StonesByCraneInDumper : public rs::Script {
public:
    /// The first load shown in the truck body.
    rs::Ref<rs::GameObject> StonesInLoader;
    /// Shown during each delivery.
    rs::Ref<rs::GameObject> msg;
    /// The second load shown in the truck body.
    rs::Ref<rs::GameObject> StonesInLoader2;
    /// The first and the second load have been delivered.
    bool b1 = false;
    bool b2 = false;

    void update() override;
    void onTriggerEnter(rs::Collider& other) override;

    static void describe(rs::TypeBuilder<StonesByCraneInDumper>& t);

private:
    rs::Sequence deliver(rs::Ref<rs::GameObject> entering);
};

}  // namespace railsite

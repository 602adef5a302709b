// Switches a passenger's animation between walking (from creation) and standing.
#pragma once

#include "engine/ref.hpp"
#include "engine/script.hpp"

namespace railsite {

class Passenger : public rs::Script {
public:
    /// The passenger's model; its state machine has the booleans "Walk" and "Idle".
    rs::Ref<rs::GameObject> Passenger_obj;

    void start() override;
    /// Bound in content: the passenger stands.
    void Stop();

    static void describe(rs::TypeBuilder<Passenger>& t);
};

}  // namespace railsite

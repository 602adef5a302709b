// Keeps the two halves of a hydraulic ram pointed at each other, after the joints moved.
#pragma once

#include "engine/ref.hpp"
#include "engine/registry.hpp"
#include "engine/script.hpp"

namespace railsite {

class KinematicT : public rs::Script {
public:
    /// The two halves of the ram.
    rs::Ref<rs::GameObject> Stan_1;
    rs::Ref<rs::GameObject> Stan_2;

    /// Late frame tick, so it sees the joint poses the actuators wrote this frame.
    void lateUpdate() override;

    static void describe(rs::TypeBuilder<KinematicT>& t);
};

}  // namespace railsite

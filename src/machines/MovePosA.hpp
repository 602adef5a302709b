// A sliding part moved by hold-button codes 13 (forward) and 14 (rear) at a fixed rate.
#pragma once

#include "engine/math.hpp"
#include "engine/ref.hpp"
#include "engine/registry.hpp"
#include "engine/script.hpp"

namespace railsite {

class MovePosA : public rs::Script {
public:
    /// The sliding part.
    rs::Ref<rs::GameObject> target;
    /// Sliding rate, scene units per second.
    float speed = 0;
    /// Local end position for code 13.
    rs::Vec3 forwardPos{0, 0, 0};
    /// Local end position for code 14.
    rs::Vec3 rearPos{0, 0, 0};

    void update() override;

    static void describe(rs::TypeBuilder<MovePosA>& t);
};

}  // namespace railsite

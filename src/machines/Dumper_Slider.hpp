// A slider-tipped dump truck that follows the checkpoint markers and completes the level at
// its finish.
#pragma once

#include "engine/physics.hpp"
#include "engine/ref.hpp"
#include "engine/registry.hpp"
#include "engine/script.hpp"

namespace railsite {

class Dumper_Slider : public rs::Script {
public:
    /// The dump body.
    rs::Ref<rs::GameObject> MainBody;
    /// Last slider value read, degrees.
    float temp_MainSlider = 0;
    /// The object carrying the tipping slider.
    rs::Ref<rs::GameObject> MainSlider;

    void update() override;
    void onTriggerEnter(rs::Collider& other) override;

    static void describe(rs::TypeBuilder<Dumper_Slider>& t);
};

}  // namespace railsite

// The concrete mixer truck: the mixing place offers the mixer button, the button starts the
// drum, markers advance the guidance and the finish wins the level.
#pragma once

#include "engine/physics.hpp"
#include "engine/ref.hpp"
#include "engine/registry.hpp"
#include "engine/script.hpp"

namespace railsite {

class Mixer_Scp : public rs::Script {
public:
    /// The mixer drum; carries a Rotate script that starts switched off.
    rs::Ref<rs::GameObject> Mix_Back;
    /// Shown when mixing starts.
    rs::Ref<rs::GameObject> Mat;

    void onTriggerEnter(rs::Collider& other) override;

    /// Starts the drum turning (the mixer button).
    void Rotation();
    /// Hides the mixer icon again; run as the delayed call "Sprite_Off".
    void Sprite_Off();

    static void describe(rs::TypeBuilder<Mixer_Scp>& t);
};

}  // namespace railsite

// The pickup of the checkpoint run: each path mark it reaches advances the checkpoint
// guidance; hitting an obstacle makes it flash and fails the level 1.5 s later. It never wins
// on its own.
#pragma once

#include "engine/audio.hpp"
#include "engine/physics.hpp"
#include "engine/ref.hpp"
#include "engine/script.hpp"
#include "engine/sequence.hpp"

namespace railsite {

class PlayerScript_2 : public rs::Script {
public:
    /// Played on hitting an obstacle.
    rs::Ref<rs::AudioSource> beep;

    void onTriggerEnter(rs::Collider& other) override;
    void onCollisionEnter(rs::Collider& other) override;

    static void describe(rs::TypeBuilder<PlayerScript_2>& t);

private:
    rs::Sequence HitObstacle(rs::Ref<rs::GameObject> obstacle);
};

}  // namespace railsite

// The roller of the roller run: flattens piles, opens the finish once the pre-finish mark is
// passed, wins 1 s after the finish and fails 1.5 s after hitting an obstacle.
#pragma once

#include "engine/audio.hpp"
#include "engine/physics.hpp"
#include "engine/ref.hpp"
#include "engine/registry.hpp"
#include "engine/script.hpp"
#include "engine/sequence.hpp"

namespace railsite {

class PlayerScript : public rs::Script {
public:
    /// A wheel or drum model turned like the roller body on every frame tick.
    rs::Ref<rs::GameObject> tempTire;
    /// The roller body; taken at creation from the scene object named "BBC".
    rs::Ref<rs::GameObject> roller;
    /// The finish mark, shown when the pre-finish mark is passed.
    rs::Ref<rs::GameObject> FinishPoint;
    /// Played on hitting an obstacle.
    rs::Ref<rs::AudioSource> beep;
    /// Piles flattened.
    int count = 0;

    void awake() override;
    void update() override;
    void onTriggerEnter(rs::Collider& other) override;
    void onCollisionEnter(rs::Collider& other) override;

    static void describe(rs::TypeBuilder<PlayerScript>& t);

private:
    rs::Sequence driveOver(rs::Ref<rs::GameObject> passed);
    rs::Sequence hitObstacle(rs::Ref<rs::GameObject> obstacle);
};

}  // namespace railsite

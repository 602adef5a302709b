// The finish trigger of a train run: stops the trains at the marker tagged "finish",
// switches to the finish camera, shows the passengers and completes the level 5 s later.
#pragma once

#include "engine/path_follower.hpp"
#include "engine/physics.hpp"
#include "engine/ref.hpp"
#include "engine/script.hpp"

namespace railsite {

class complete : public rs::Script {
public:
    /// Shown at the finish.
    rs::Ref<rs::GameObject> Passengers;
    /// The train camera, hidden at the finish.
    rs::Ref<rs::GameObject> trainCam;
    /// The camera shown at the finish.
    rs::Ref<rs::GameObject> liveCam;
    /// The three trains, paused at the finish.
    rs::Ref<rs::PathFollower> train1;
    rs::Ref<rs::PathFollower> train2;
    rs::Ref<rs::PathFollower> train3;

    void onTriggerEnter(rs::Collider& other) override;

    static void describe(rs::TypeBuilder<complete>& t);

private:
    rs::Sequence reachFinish(rs::Ref<rs::GameObject> entering);
};

}  // namespace railsite

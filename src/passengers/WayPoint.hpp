// A walker that follows a list of waypoints through its rigid body's velocity, facing where
// it goes; after the last one it starts again (patrol) or stands still.
#pragma once

#include "engine/math.hpp"
#include "engine/ref.hpp"
#include "engine/script.hpp"

namespace railsite {

class WayPoint : public rs::Script {
public:
    /// The waypoints, in the order walked.
    rs::RefList<rs::GameObject> Waypooints;
    /// Walking speed, units a second.
    float Speed = 0;
    /// The waypoint being walked to.
    int curwayPoint = 0;
    /// After the last waypoint, start again at the first.
    bool doPatrol = true;
    /// The current waypoint's position.
    rs::Vec3 Target{0, 0, 0};
    /// From the walker to Target.
    rs::Vec3 MoveDirection{0, 0, 0};
    /// The velocity given to the rigid body.
    rs::Vec3 Velocity{0, 0, 0};

    void start() override;
    void update() override;

    static void describe(rs::TypeBuilder<WayPoint>& t);
};

}  // namespace railsite

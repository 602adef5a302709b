// A walker that follows a list of waypoints.
#include "passengers/WayPoint.hpp"

#include <glm/geometric.hpp>

#include "engine/physics.hpp"

namespace railsite {

namespace {

/// The direction of v, or the zero vector when v is too short to have one.
rs::Vec3 directionOf(const rs::Vec3& v) {
    const float length = glm::length(v);
    return length > 1e-5f ? v / length : rs::Vec3(0);
}

}  // namespace

void WayPoint::start() { setTimeScale(1); }

void WayPoint::update() {
    rs::RigidBody& body = gameObject().require<rs::RigidBody>("rigid body");

    if (curwayPoint < Waypooints.count()) {
        Target = Waypooints[curwayPoint]->position();
        MoveDirection = Target - gameObject().position();
        Velocity = body.velocity();
        // Close enough: the next tick heads for the next waypoint, at the speed it has now.
        if (glm::length(MoveDirection) < 1)
            curwayPoint++;
        else
            Velocity = directionOf(MoveDirection) * Speed;
    } else if (doPatrol) {
        curwayPoint = 0;
    } else {
        Velocity = rs::Vec3(0);
    }

    body.setVelocity(Velocity);
    gameObject().lookAt(Target);
}

void WayPoint::describe(rs::TypeBuilder<WayPoint>& t) {
    t.field("Waypooints", &WayPoint::Waypooints);
    t.field("Speed", &WayPoint::Speed);
    t.field("curwayPoint", &WayPoint::curwayPoint);
    t.field("doPatrol", &WayPoint::doPatrol);
    t.field("Target", &WayPoint::Target);
    t.field("MoveDirection", &WayPoint::MoveDirection);
    t.field("Velocity", &WayPoint::Velocity);
}

RAILSITE_SCRIPT(WayPoint)

}  // namespace railsite

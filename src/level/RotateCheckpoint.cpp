// Keeps a checkpoint marker turning.
#include "level/RotateCheckpoint.hpp"

namespace railsite {

// Turns its object by rotateSpeed on each update without scaling by frame time: at 2 degrees a
// full turn takes 180 updates, however long they last. With no axis flag set the object stays
// still.
void RotateCheckpoint::update() {
    if (rotateX)
        gameObject().rotate(rs::Vec3(rotateSpeed, 0, 0));
    else if (rotateY)
        gameObject().rotate(rs::Vec3(0, rotateSpeed, 0));
    else if (rotateZ)
        gameObject().rotate(rs::Vec3(0, 0, rotateSpeed));
}

void RotateCheckpoint::describe(rs::TypeBuilder<RotateCheckpoint>& t) {
    t.field("rotateSpeed", &RotateCheckpoint::rotateSpeed);
    t.field("rotateX", &RotateCheckpoint::rotateX);
    t.field("rotateY", &RotateCheckpoint::rotateY);
    t.field("rotateZ", &RotateCheckpoint::rotateZ);
}

RAILSITE_SCRIPT(RotateCheckpoint)

}  // namespace railsite

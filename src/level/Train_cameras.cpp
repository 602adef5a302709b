// Three extra views of the train.
#include "level/Train_cameras.hpp"

namespace railsite {

// Swaps the default camera for one of three others and has Camera_Process swap back after a pause.
// The three buttons share that one sequence, and nothing records which of them was pressed.
void Train_cameras::Camera_one() {
    defaultCam->setActive(false);
    Cam1->setActive(true);
    startSequence(Camera_Process());
}

void Train_cameras::Camera_Two() {
    defaultCam->setActive(false);
    Cam2->setActive(true);
    startSequence(Camera_Process());
}

void Train_cameras::Camera_Three() {
    defaultCam->setActive(false);
    Cam3->setActive(true);
    startSequence(Camera_Process());
}

rs::Sequence Train_cameras::Camera_Process() {
    // The wait comes before the switching, so the caller's choice of view holds for these 5 s.
    co_await wait(5);
    defaultCam->setActive(true);
    // All three go off because the sequence is not told which one its caller showed.
    Cam1->setActive(false);
    Cam2->setActive(false);
    Cam3->setActive(false);
}

void Train_cameras::describe(rs::TypeBuilder<Train_cameras>& t) {
    t.field("Cam1", &Train_cameras::Cam1);
    t.field("Cam2", &Train_cameras::Cam2);
    t.field("Cam3", &Train_cameras::Cam3);
    t.field("defaultCam", &Train_cameras::defaultCam);
    t.method("Camera_one", &Train_cameras::Camera_one);
    t.method("Camera_Two", &Train_cameras::Camera_Two);
    t.method("Camera_Three", &Train_cameras::Camera_Three);
}

RAILSITE_SCRIPT(Train_cameras)

}  // namespace railsite

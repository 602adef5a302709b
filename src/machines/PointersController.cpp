// The control code of the hold buttons.
#include "machines/PointersController.hpp"

namespace railsite {

// Keeps one class-wide code that the buttons write and the joints poll in their own update.
// RotatePos1C answers 1 to 4, RotatePos1A 5 to 10, RotatePosZ 11 and 12, and MovePosA 13 and 14. A
// code stays until another call overwrites it, so one press keeps a part moving frame after frame
// until stopPostion. Starting a controller also puts it back to 0.
void PointersController::start() { counter = 0; }

// A new code replaces the held one: there is no queue and no count of fingers down.
void PointersController::stopPostion() { counter = 0; }
void PointersController::frontBucketUpContinue() { counter = 1; }
void PointersController::frontBucketDownContinue() { counter = 2; }
// Unlike 1 and 2, which turn arm and plate by opposite amounts, 3 and 4 move the plate alone.
void PointersController::frontBucketUpTiltContinue() { counter = 3; }
void PointersController::frontBucketDownTiltContinue() { counter = 4; }
// Codes 5 to 10 are rise and fall pairs for Z, X and Y in that order; a joint changes its angle
// only for its own axis.
void PointersController::frontBucketOpen() { counter = 5; }
void PointersController::frontBucketClose() { counter = 6; }
void PointersController::ExcivatorOpen() { counter = 7; }
void PointersController::ExcivatorClose() { counter = 8; }
void PointersController::ExcivatorOpen1() { counter = 9; }
void PointersController::ExcivatorClose1() { counter = 10; }
// On an X-axis joint this pair also switches the shared bucket flag.
void PointersController::ExcivatorOpen2() { counter = 11; }
void PointersController::ExcivatorClose2() { counter = 12; }
void PointersController::ExcivatorOpen3() { counter = 13; }
void PointersController::ExcivatorClose3() { counter = 14; }

void PointersController::describe(rs::TypeBuilder<PointersController>& t) {
    t.classField("counter", &counter);
    t.method("stopPostion", &PointersController::stopPostion);
    t.method("frontBucketUpContinue", &PointersController::frontBucketUpContinue);
    t.method("frontBucketDownContinue", &PointersController::frontBucketDownContinue);
    t.method("frontBucketUpTiltContinue", &PointersController::frontBucketUpTiltContinue);
    t.method("frontBucketDownTiltContinue", &PointersController::frontBucketDownTiltContinue);
    t.method("frontBucketOpen", &PointersController::frontBucketOpen);
    t.method("frontBucketClose", &PointersController::frontBucketClose);
    t.method("ExcivatorOpen", &PointersController::ExcivatorOpen);
    t.method("ExcivatorClose", &PointersController::ExcivatorClose);
    t.method("ExcivatorOpen1", &PointersController::ExcivatorOpen1);
    t.method("ExcivatorClose1", &PointersController::ExcivatorClose1);
    t.method("ExcivatorOpen2", &PointersController::ExcivatorOpen2);
    t.method("ExcivatorClose2", &PointersController::ExcivatorClose2);
    t.method("ExcivatorOpen3", &PointersController::ExcivatorOpen3);
    t.method("ExcivatorClose3", &PointersController::ExcivatorClose3);
}

RAILSITE_SCRIPT(PointersController)

}  // namespace railsite

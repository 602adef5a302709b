// The worker's crouch rule, installed for every character controller when the game starts.
#include "missions/WorkerCrouchRule.hpp"

#include "frontend/MainMenu.hpp"
#include "missions/Player_Mcanic.hpp"
#include "missions/Player_Track_Build.hpp"

namespace railsite {

bool workerCrouchRule(const rs::CrouchQuery& q) {
    if ((q.grounded && q.crouchAsked) || q.blockedAbove) return true;

    // Stood up; then the level's mission may have him crouch at work.
    bool crouching = false;
    if (MainMenu::levelNo == 6) {
        if (Player_Track_Build* worker = Player_Track_Build::Instance.get().tryGet())
            if (worker->isPick || worker->isDrop) crouching = worker->isCrouch;
    }
    if (MainMenu::levelNo == 7) {
        // A level 7 without its screwing worker has nothing to follow: he stays standing.
        if (Player_Mcanic* worker = Player_Mcanic::Instance.get().tryGet()) crouching = worker->isCrouch;
    }
    return crouching;
}

namespace {
const bool installed = [] {
    rs::CharacterController::setRunCrouchRule(workerCrouchRule);
    return true;
}();
}  // namespace

}  // namespace railsite

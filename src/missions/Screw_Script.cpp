// The main menu's screwing worker.
#include "missions/Screw_Script.hpp"

#include "engine/animation.hpp"
#include "level/GameManager.hpp"
#include "level/MyPathManager.hpp"

namespace railsite {

// A marker is taken on its first contact: it is hidden at once.
void Screw_Script::onTriggerStay(rs::Collider& other) {
    rs::GameObject& marker = other.gameObject();
    if (marker.compareTag("buildTrack")) {
        marker.setActive(false);
        screw_btn->setActive(true);
        s1 = true;
    }
    if (marker.compareTag("buildTrack2")) {
        marker.setActive(false);
        screw_btn->setActive(true);
        s2 = true;
        ++count;
    }
    if (marker.compareTag("buildTrack3")) {
        marker.setActive(false);
        screw_btn->setActive(true);
        s3 = true;
        ++count;
    }
}

void Screw_Script::Processing_screw() { startSequence(Processing()); }

// A press works on what has been reached when it is made: before the third marker it screws
// the first and then the second joint, each if reached; once the third marker is reached it
// screws only the last joint.
rs::Sequence Screw_Script::Processing() {
    if (count < 2) {
        for (int run = 1; run <= 2; ++run) {
            bool& reached = run == 1 ? s1 : s2;
            if (!reached) continue;
            Camera_on->setActive(true);
            standAt(run == 1 ? *Position1 : *Position2);
            co_await wait(0.1f);
            setTool(true);
            co_await wait(1.5f);
            setTool(false);
            MyPathManager::_instance->GoToNextCheckPoint();
            (run == 1 ? Screw_Obj1 : Screw_Obj2)->setActive(true);
            Camera_on->setActive(false);
            reached = false;
        }
    } else if (count == 2 && s3) {
        // The last joint wins; it does not advance the guidance.
        Camera_on->setActive(true);
        standAt(*Position3);
        co_await wait(0.1f);
        setTool(true);
        co_await wait(1);
        setTool(false);
        Screw_Obj3->setActive(true);
        co_await wait(1);
        GameManager::instance->Win();
        Camera_on->setActive(false);
        s3 = false;
    }
}

void Screw_Script::standAt(const rs::GameObject& place) {
    Player->setPosition(place.position());
    Player->setRotation(place.rotation());
}

// The worker's state machine sits on his figure, below the object that is moved.
void Screw_Script::setTool(bool on) {
    const auto animators = Player->getComponentsInChildren<rs::Animator>();
    if (animators.empty()) throw rs::ContentFault("object '" + Player->path() + "' has no animator");
    animators.front()->setBool("Tool", on);
}

void Screw_Script::describe(rs::TypeBuilder<Screw_Script>& t) {
    t.field("Player", &Screw_Script::Player);
    t.field("screw_btn", &Screw_Script::screw_btn);
    t.field("Screw_Obj1", &Screw_Script::Screw_Obj1);
    t.field("Screw_Obj2", &Screw_Script::Screw_Obj2);
    t.field("Screw_Obj3", &Screw_Script::Screw_Obj3);
    t.field("Camera_on", &Screw_Script::Camera_on);
    t.field("count", &Screw_Script::count);
    t.field("s1", &Screw_Script::s1);
    t.field("s2", &Screw_Script::s2);
    t.field("s3", &Screw_Script::s3);
    t.field("Position1", &Screw_Script::Position1);
    t.field("Position2", &Screw_Script::Position2);
    t.field("Position3", &Screw_Script::Position3);
    t.method("Processing_screw", &Screw_Script::Processing_screw);
}

RAILSITE_SCRIPT(Screw_Script)

}  // namespace railsite

// The crane vehicle's sliders, mode buttons and route places.
#include "machines/CraneSliders.hpp"

#include "engine/ui.hpp"
#include "frontend/MainMenu.hpp"
#include "level/GameManager.hpp"
#include "level/MyPathManager.hpp"

namespace railsite {

// Poses a four-part crane arm from sliders and switches the vehicle between driving and crane
// work. ShowDumperButton and StartCrane are the two switches, while update copies slider values to
// the arm in both modes, but only in crane levels. Trigger contacts move the MyPathManager
// guidance on, and work places also fix the vehicle and show the drill controls held by
// GameManager.
void CraneSliders::start() {
    MainSlider->setActive(false);
    WholeArm->setActive(false);
    Elbow->setActive(false);
    Hand->setActive(false);
    Cam->setActive(false);
    // The flag is static and outlives this object, so a true from an earlier run has to be cleared
    // here.
    isLoad = false;
}

// Panel levels 2 and 3, or level indices 1, 2 and 7 of the level controller.
bool CraneSliders::inCraneLevel() const {
    // The menu number alone can settle it. The controller may be absent, and then the answer is
    // no.
    if (MainMenu::levelNo == 2 || MainMenu::levelNo == 3) return true;
    const GameManager* gm = GameManager::instance.get().tryGet();
    return gm && (gm->levelnum == 1 || gm->levelnum == 2 || gm->levelnum == 7);
}

void CraneSliders::update() {
    if (!inCraneLevel()) return;
    // Absolute poses, read whether the sliders are shown or not.
    temp_MainSlider = MainSlider->require<rs::Slider>("slider").value;
    // Only the middle angle follows the slider: a value of 30 gives (-90, 30, 0). Because whole
    // poses are written on every frame, a turn given to a part elsewhere is overwritten.
    MainBody->setLocalEulerAngles(rs::Vec3(-90, temp_MainSlider, 0));
    temp_WholeArm = WholeArm->require<rs::Slider>("slider").value;
    WholeArmBody->setLocalEulerAngles(rs::Vec3(temp_WholeArm, 0, 0));
    tempElbow = Elbow->require<rs::Slider>("slider").value;
    ElbowBody->setLocalEulerAngles(rs::Vec3(0, 90, tempElbow));
    temp_Hand = Hand->require<rs::Slider>("slider").value;
    handBody->setLocalEulerAngles(rs::Vec3(0, 0, temp_Hand));
}

void CraneSliders::ShowDumperButton() {
    colls->setActive(false);
    MainSlider->setActive(true);
    WholeArm->setActive(true);
    Elbow->setActive(true);
    Hand->setActive(true);
    MainCam->setActive(false);
    Cam->setActive(true);
    gameObject().require<rs::RigidBody>("rigid body").setKinematic(true);
    btn2->setActive(true);
    Btn->setActive(false);
    isLoad = true;
}

// Reverses ShowDumperButton except for two things: colls stays hidden, and isLoad stays true
// because it records that crane mode was entered, not that it is on.
void CraneSliders::StartCrane() {
    MainSlider->setActive(false);
    WholeArm->setActive(false);
    Elbow->setActive(false);
    Hand->setActive(false);
    MainCam->setActive(true);
    Cam->setActive(false);
    // Also frees a vehicle that stopAtWorkPlace has fixed.
    gameObject().require<rs::RigidBody>("rigid body").setKinematic(false);
    btn2->setActive(false);
    Btn->setActive(true);
}

void CraneSliders::onTriggerEnter(rs::Collider& other) {
    rs::GameObject& place = other.gameObject();
    if (place.compareTag("Crane_Drill")) {
        stopAtWorkPlace(place);
    } else if (place.compareTag("Path")) {
        // The place goes off before the guidance advances, so one place moves it on by one marker.
        // The vehicle is not stopped here.
        place.setActive(false);
        MyPathManager::_instance->GoToNextCheckPoint();
    } else if (place.compareTag("Hang")) {
        stopAtWorkPlace(place);
    }
}

// The steps of a "Crane_Drill" or "Hang" place.
void CraneSliders::stopAtWorkPlace(rs::GameObject& place) {
    GameManager::instance->Drill_Controll->setActive(true);
    gameObject().require<rs::RigidBody>("rigid body").setKinematic(true);
    place.setActive(false);
    MyPathManager::_instance->GoToNextCheckPoint();
    GameManager::instance->Drill_Controll_F_icon->setActive(true);
    // Only the icon goes off after 2 s; Drill_Controll stays on. The call is made by name, so this
    // string must follow a renaming of the method.
    invoke("Sprite_Off", 2.0f);
}

void CraneSliders::Sprite_Off() { GameManager::instance->Drill_Controll_F_icon->setActive(false); }

void CraneSliders::describe(rs::TypeBuilder<CraneSliders>& t) {
    t.field("MainBody", &CraneSliders::MainBody);
    t.field("WholeArmBody", &CraneSliders::WholeArmBody);
    t.field("ElbowBody", &CraneSliders::ElbowBody);
    t.field("handBody", &CraneSliders::handBody);
    t.field("Cam", &CraneSliders::Cam);
    t.field("MainCam", &CraneSliders::MainCam);
    t.field("MainSlider", &CraneSliders::MainSlider);
    t.field("WholeArm", &CraneSliders::WholeArm);
    t.field("Elbow", &CraneSliders::Elbow);
    t.field("Hand", &CraneSliders::Hand);
    t.field("Btn", &CraneSliders::Btn);
    t.field("btn2", &CraneSliders::btn2);
    t.field("colls", &CraneSliders::colls);
    t.field("temp_MainSlider", &CraneSliders::temp_MainSlider);
    t.field("temp_WholeArm", &CraneSliders::temp_WholeArm);
    t.field("tempElbow", &CraneSliders::tempElbow);
    t.field("temp_Hand", &CraneSliders::temp_Hand);
    t.classField("isLoad", &isLoad);
    t.method("ShowDumperButton", &CraneSliders::ShowDumperButton);
    t.method("StartCrane", &CraneSliders::StartCrane);
    t.method("Sprite_Off", &CraneSliders::Sprite_Off);
}

RAILSITE_SCRIPT(CraneSliders)

}  // namespace railsite

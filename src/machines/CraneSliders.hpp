// The crane vehicle: four sliders set its base, boom, elbow and hand in crane mode; tagged
// places on the route advance the guidance or stop it at a work place.
#pragma once

#include "engine/class_value.hpp"
#include "engine/physics.hpp"
#include "engine/ref.hpp"
#include "engine/registry.hpp"
#include "engine/script.hpp"

namespace railsite {

class CraneSliders : public rs::Script {
public:
    /// The slewing base, boom, elbow and hook hand.
    rs::Ref<rs::GameObject> MainBody;
    rs::Ref<rs::GameObject> WholeArmBody;
    rs::Ref<rs::GameObject> ElbowBody;
    rs::Ref<rs::GameObject> handBody;
    /// The crane-mode camera.
    rs::Ref<rs::GameObject> Cam;
    /// The driving camera.
    rs::Ref<rs::GameObject> MainCam;
    /// The objects carrying the four sliders, for MainBody, WholeArmBody, ElbowBody, handBody.
    rs::Ref<rs::GameObject> MainSlider;
    rs::Ref<rs::GameObject> WholeArm;
    rs::Ref<rs::GameObject> Elbow;
    rs::Ref<rs::GameObject> Hand;
    /// Shown while driving (enters crane mode).
    rs::Ref<rs::GameObject> Btn;
    /// Shown in crane mode (back to driving).
    rs::Ref<rs::GameObject> btn2;
    /// Hidden when crane mode is entered; never shown again by this script.
    rs::Ref<rs::GameObject> colls;
    /// Last values read from the four sliders, degrees.
    float temp_MainSlider = 0;
    float temp_WholeArm = 0;
    float tempElbow = 0;
    float temp_Hand = 0;
    /// Crane mode has been entered in this level; the loading scripts wait for it.
    static inline rs::ClassValue<bool> isLoad{false};

    void start() override;
    void update() override;
    void onTriggerEnter(rs::Collider& other) override;

    /// Enters crane mode: sliders and crane camera shown, vehicle fixed.
    void ShowDumperButton();
    /// Back to driving.
    void StartCrane();
    /// Hides the drill icon again; run as the delayed call "Sprite_Off".
    void Sprite_Off();

    static void describe(rs::TypeBuilder<CraneSliders>& t);

private:
    bool inCraneLevel() const;
    void stopAtWorkPlace(rs::GameObject& place);
};

}  // namespace railsite

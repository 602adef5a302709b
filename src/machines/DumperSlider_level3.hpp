// The excavator level's dump truck: a narrow tipping window dumps onto the spots, nine
// finished dumps win the level, and the finish decides as for the panel levels' truck.
#pragma once

#include "engine/physics.hpp"
#include "engine/ref.hpp"
#include "engine/registry.hpp"
#include "engine/script.hpp"
#include "engine/sequence.hpp"
#include "engine/ui.hpp"

namespace railsite {

class DumperSlider_level3 : public rs::Script {
public:
    /// The tipping slider; its value is the body's tipping angle in degrees.
    rs::Ref<rs::Slider> mySlider;
    /// The dump body that tips.
    rs::Ref<rs::GameObject> dumper;
    /// The slider's on-screen holder, hidden until ShowDumperButton.
    rs::Ref<rs::GameObject> slider;
    /// Shown from the start (it shows the slider).
    rs::Ref<rs::GameObject> Btn;
    /// The dumping effect, shown for 2 seconds per dump.
    rs::Ref<rs::GameObject> parti;
    /// Last slider value read, degrees.
    float temp = 0;
    /// The dump spots of the level, each with a box collider as its only collider.
    rs::RefList<rs::GameObject> arr_of_stones;
    /// The load pieces in the body, hidden one per dump in list order.
    rs::RefList<rs::GameObject> arr_of_stones_Temp;
    /// Dumps whose 2-second effect has finished.
    int count = 0;

    void start() override;
    void update() override;
    void onTriggerStay(rs::Collider& other) override;

    /// Shows the tipping slider.
    void ShowDumperButton();

    static void describe(rs::TypeBuilder<DumperSlider_level3>& t);

private:
    rs::Sequence StayOn(rs::Ref<rs::GameObject> body);

    // An undumped spot was found at the finish; never cleared.
    bool isFail = false;
    // Dumps so far, and the index of the next load piece to hide.
    int Counter = 0;
};

}  // namespace railsite

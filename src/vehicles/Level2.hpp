// The sleeper shower: the slider swivels the shower, every sleeper the spray reaches is
// treated (greyed, its collider off), and 1 s after the finish the run completes if every
// listed sleeper was treated, else fails.
#pragma once

#include "engine/physics.hpp"
#include "engine/ref.hpp"
#include "engine/script.hpp"
#include "engine/sequence.hpp"
#include "engine/ui.hpp"

namespace railsite {

class Level2 : public rs::Script {
public:
    /// The swivel slider; its value is the shower's roll in degrees, applied negated.
    rs::Ref<rs::Slider> mySlider;
    /// The shower that the slider swivels.
    rs::Ref<rs::GameObject> shower;
    /// Every sleeper that must be treated for the run to complete.
    rs::RefList<rs::GameObject> arr_of_Wood;

    void fixedUpdate() override;
    void onTriggerEnter(rs::Collider& other) override;

    static void describe(rs::TypeBuilder<Level2>& t);

private:
    rs::Sequence Reach(rs::Ref<rs::GameObject> reached);

    // A listed sleeper was untreated at a finish; never cleared.
    bool isFail = false;
    // The slider value read on the last physics tick.
    float temp = 0;
};

}  // namespace railsite

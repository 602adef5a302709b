// The crane's lifting hook in the rod level: reaching a pick-up place hangs its rod on the
// hook, reaching the matching set-down place installs it. The second rod set wins.
#pragma once

#include "engine/physics.hpp"
#include "engine/ref.hpp"
#include "engine/registry.hpp"
#include "engine/script.hpp"

namespace railsite {

class Hanging : public rs::Script {
public:
    /// Rod 1 as it hangs from the hook, and installed at its place.
    rs::Ref<rs::GameObject> Rod1;
    rs::Ref<rs::GameObject> Rod1_Place;
    /// Rod 2 likewise.
    rs::Ref<rs::GameObject> Rod2;
    rs::Ref<rs::GameObject> Rod2_Place;

    void onTriggerEnter(rs::Collider& other) override;

    /// Ends the level as won; run as the delayed call "Win".
    void Win();

    static void describe(rs::TypeBuilder<Hanging>& t);
};

}  // namespace railsite

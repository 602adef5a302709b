// The main menu's screwing worker: each screw marker he walks into offers the screw button;
// a press screws the joints reached so far with a close-up, and the third joint wins.
#pragma once

#include "engine/physics.hpp"
#include "engine/ref.hpp"
#include "engine/registry.hpp"
#include "engine/script.hpp"
#include "engine/sequence.hpp"

namespace railsite {

class Screw_Script : public rs::Script {
public:
    /// The worker; his Animator's "Tool" is true while the tool is worked.
    rs::Ref<rs::GameObject> Player;
    /// The screw button, shown at each marker.
    rs::Ref<rs::GameObject> screw_btn;
    /// The screwed joints, shown at the end of screw runs 1, 2 and 3.
    rs::Ref<rs::GameObject> Screw_Obj1;
    rs::Ref<rs::GameObject> Screw_Obj2;
    rs::Ref<rs::GameObject> Screw_Obj3;
    /// The close-up camera of a screw run.
    rs::Ref<rs::GameObject> Camera_on;
    /// Markers 2 and 3 reached.
    int count = 0;
    /// Marker 1, 2, 3 reached and not yet screwed.
    bool s1 = false;
    bool s2 = false;
    bool s3 = false;
    /// Where the worker stands for screw runs 1, 2 and 3.
    rs::Ref<rs::GameObject> Position1;
    rs::Ref<rs::GameObject> Position2;
    rs::Ref<rs::GameObject> Position3;

    /// The screw button.
    void Processing_screw();

    void onTriggerStay(rs::Collider& other) override;

    static void describe(rs::TypeBuilder<Screw_Script>& t);

private:
    rs::Sequence Processing();
    void standAt(const rs::GameObject& place);
    void setTool(bool on);
};

}  // namespace railsite

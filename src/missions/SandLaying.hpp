// The sand truck: held at each dump zone until the player tips, pours a heap into the zone,
// and after the fourth tip is cut over to the second half of the bed behind a black screen.
#pragma once

#include "engine/class_value.hpp"
#include "engine/physics.hpp"
#include "engine/ref.hpp"
#include "engine/registry.hpp"
#include "engine/rendering.hpp"
#include "engine/script.hpp"
#include "engine/sequence.hpp"

namespace railsite {

class SandLaying : public rs::Script {
public:
    /// The tip button; shown 0.1 s after a dump-zone contact, hidden 0.5 s after a press.
    rs::Ref<rs::GameObject> dumperupBtn;
    /// The sand pouring effect, shown for the pour.
    rs::Ref<rs::GameObject> sandPartical;
    /// The drive-on hint, shown after a tip and hidden 2 s later.
    rs::Ref<rs::GameObject> moveForwadText;
    /// The dump body; its animator's "dumperup" is true while tipped.
    rs::Ref<rs::GameObject> dumperUp;
    /// Hidden while the body is tipped.
    rs::Ref<rs::GameObject> dumberBack;
    /// The loads in the body, hidden at tip counts 2, 4, 6 and 8.
    rs::Ref<rs::GameObject> sand11;
    rs::Ref<rs::GameObject> sand22;
    rs::Ref<rs::GameObject> sand33;
    rs::Ref<rs::GameObject> sand44;
    /// The truck object that the black-screen cut moves.
    rs::Ref<rs::GameObject> dumper;
    /// Tips so far, shared by every sand truck.
    static inline rs::ClassValue<int> dumperChecker{0};
    /// The full-screen black image of the cut.
    rs::Ref<rs::GameObject> blackImg;

    void awake() override;
    void update() override;
    void onTriggerEnter(rs::Collider& other) override;

    /// The tip button's press.
    void dumperUpFuntion();

    rs::Sequence dumperOpenBtnON();
    rs::Sequence dumperOpenBtnOFF();
    rs::Sequence blackImgoff1();
    rs::Sequence moveForwadTextOFf();

    static void describe(rs::TypeBuilder<SandLaying>& t);

private:
    // The heap renderer and the box collider of the dump zone last contacted.
    rs::Ref<rs::MeshRenderer> sand1;
    rs::Ref<rs::BoxCollider> col;
};

}  // namespace railsite

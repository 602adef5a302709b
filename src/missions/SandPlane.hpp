// The road roller's levelling: each sand heap it rolls onto is replaced by the levelled sand
// beside it, and after the sixth heap the roller is cut over to the bed's second half.
#pragma once

#include "engine/class_value.hpp"
#include "engine/physics.hpp"
#include "engine/ref.hpp"
#include "engine/registry.hpp"
#include "engine/rendering.hpp"
#include "engine/script.hpp"
#include "engine/sequence.hpp"

namespace railsite {

class SandPlane : public rs::Script {
public:
    /// The roller object that the black-screen cut moves.
    rs::Ref<rs::GameObject> roller;
    /// The drive-on hint.
    rs::Ref<rs::GameObject> moveForwadText;
    /// The full-screen black image of the cut.
    rs::Ref<rs::GameObject> blackImg;
    /// Heaps rolled so far, shared by every roller.
    static inline rs::ClassValue<int> dumperChecker{0};

    void awake() override;
    void onTriggerEnter(rs::Collider& other) override;

    rs::Sequence SandPlaneWait();
    rs::Sequence blackImgoff1();
    rs::Sequence moveForwadTextOFf();

    static void describe(rs::TypeBuilder<SandPlane>& t);

private:
    // The heap and the levelled sand last contacted: renderers and box colliders.
    rs::Ref<rs::MeshRenderer> sand1;
    rs::Ref<rs::MeshRenderer> sand2;
    rs::Ref<rs::BoxCollider> col;
    rs::Ref<rs::BoxCollider> col1;
};

}  // namespace railsite

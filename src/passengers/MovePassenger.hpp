// A passenger walking straight to a point, removed on arrival. The step is a fixed length
// per frame tick, so the walk goes on while the game is paused or a level has ended.
#pragma once

#include "engine/ref.hpp"
#include "engine/script.hpp"

namespace railsite {

class MovePassenger : public rs::Script {
public:
    /// The point to walk to.
    rs::Ref<rs::GameObject> target;
    /// The largest step per frame tick, in scene units.
    float moveSpeed = 0;

    void update() override;

    static void describe(rs::TypeBuilder<MovePassenger>& t);

private:
    // The distance to the target after the last step.
    float distance = 0;
};

}  // namespace railsite

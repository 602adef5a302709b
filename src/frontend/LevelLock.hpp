// On an object shown when a level of the panel-controller flow is completed: raises the
// stored unlock mark "levels" past the level just played.
#pragma once

#include "engine/registry.hpp"
#include "engine/script.hpp"

namespace railsite {

class LevelLock : public rs::Script {
public:
    void onEnable() override;

    static void describe(rs::TypeBuilder<LevelLock>& t);
};

}  // namespace railsite

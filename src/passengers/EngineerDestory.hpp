// Removes every pedestrian that walks into its trigger volume, for good.
#pragma once

#include "engine/physics.hpp"
#include "engine/script.hpp"

namespace railsite {

class EngineerDestory : public rs::Script {
public:
    void onTriggerEnter(rs::Collider& other) override;

    static void describe(rs::TypeBuilder<EngineerDestory>& t);
};

}  // namespace railsite

// Silences every sound while its panel is shown.
#pragma once

#include "engine/registry.hpp"
#include "engine/script.hpp"

namespace railsite {

class SoundController : public rs::Script {
public:
    void onEnable() override;
    void onDisable() override;

    static void describe(rs::TypeBuilder<SoundController>& t);
};

}  // namespace railsite

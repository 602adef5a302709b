// The splash scene's script: restores normal game speed, waits 3 s, loads the menu scene.
#pragma once

#include "engine/class_value.hpp"
#include "engine/registry.hpp"
#include "engine/script.hpp"
#include "engine/sequence.hpp"

namespace railsite {

class Loading1 : public rs::Script {
public:
    /// Set by the panel controller's menu command just before it returns to the splash.
    static inline rs::ClassValue<bool> isAds{false};

    void start() override;

    static void describe(rs::TypeBuilder<Loading1>& t);

private:
    rs::Sequence load();
};

}  // namespace railsite

// The analytics set-up at application start: logs "Game_Started" once per run of the
// program, when the analytics service reports that it is ready. It sits on the splash
// scene, which is entered again on every return through it; a class-wide flag keeps it once.
#pragma once

#include "engine/class_value.hpp"
#include "engine/registry.hpp"
#include "engine/script.hpp"

namespace railsite {

class AnalyticsStartup : public rs::Script {
public:
    /// Set once the start event has been asked for in this run.
    static inline rs::ClassValue<bool> started{false};

    void start() override;

    static void describe(rs::TypeBuilder<AnalyticsStartup>& t);
};

}  // namespace railsite

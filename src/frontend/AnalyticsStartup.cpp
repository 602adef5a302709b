// The analytics set-up at application start.
#include "frontend/AnalyticsStartup.hpp"

#include "engine/services.hpp"

namespace railsite {

void AnalyticsStartup::start() {
    if (started) return;
    started = true;
    // The service outlives every scene, so the ready callback holds it, never this script.
    rs::Analytics& service = analytics();
    service.whenReady([&service] { service.logEvent("Game_Started"); });
}

void AnalyticsStartup::describe(rs::TypeBuilder<AnalyticsStartup>& t) { t.classField("started", &started); }

RAILSITE_SCRIPT(AnalyticsStartup)

}  // namespace railsite

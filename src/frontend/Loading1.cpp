// The splash scene's script.
#include "frontend/Loading1.hpp"

#include "core/game.hpp"

namespace railsite {

void Loading1::start() {
    // The splash is also entered from a frozen level, so the wait must not start frozen.
    setTimeScale(1);
    startSequence(load());
}

rs::Sequence Loading1::load() {
    co_await wait(3.0f);
    loadScene(scenes::kMainMenuIndex);
}

void Loading1::describe(rs::TypeBuilder<Loading1>& t) { t.classField("isAds", &isAds); }

RAILSITE_SCRIPT(Loading1)

}  // namespace railsite

// The failing countdown of the extended menu's levels: switched on when the instruction
// panel closes, it counts the level's seconds down on a label and fails the level at "00".
#pragma once

#include <string>

#include "engine/class_value.hpp"
#include "engine/ref.hpp"
#include "engine/script.hpp"
#include "engine/ui.hpp"

namespace railsite {

class TimerTest : public rs::Script {
public:
    /// The countdown label; its text also carries the level's starting seconds.
    rs::Ref<rs::Text> levelTime;
    /// The label text read at the start.
    std::string str;
    /// Seconds left.
    float timer = 0;
    /// True from the start until the level has been failed.
    bool isTimer = false;
    /// The live countdown.
    static inline rs::ClassValue<rs::Ref<TimerTest>> Instance{};

    void awake() override;
    void start() override;
    void update() override;

    static void describe(rs::TypeBuilder<TimerTest>& t);

private:
    void LevelsTimer();
    rs::Sequence loadFail();
};

}  // namespace railsite

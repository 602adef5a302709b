// On the extended menu's level list: makes the first ("levels" − 1) buttons of its list
// pressable when the list is created.
#pragma once

#include "engine/ref.hpp"
#include "engine/registry.hpp"
#include "engine/script.hpp"
#include "engine/ui.hpp"

namespace railsite {

class LevelLockImages : public rs::Script {
public:
    /// The buttons that can be unlocked, in level order; entry k unlocks at "levels" ≥ k + 2.
    rs::RefList<rs::Button> levels;

    void start() override;

    static void describe(rs::TypeBuilder<LevelLockImages>& t);

private:
    void unlock(int a);
};

}  // namespace railsite

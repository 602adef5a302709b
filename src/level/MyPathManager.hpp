// Checkpoint guidance: the current level's chain of markers, one shown at a time.
#pragma once

#include "engine/class_value.hpp"
#include "engine/ref.hpp"
#include "engine/script.hpp"

namespace railsite {

class MyPathManager : public rs::Script {
public:
    /// The live guidance, used by every mission script that advances it.
    static inline rs::ClassValue<rs::Ref<MyPathManager>> _instance{};
    /// One checkpoint group per level index; a group's children are its markers.
    rs::RefList<rs::GameObject> CheckPointManage;
    /// The current level's markers in child order (built at creation).
    rs::RefList<rs::GameObject> CkManagerChilds;
    /// The marker shown now.
    rs::Ref<rs::GameObject> Target;
    /// Position of the current marker in CkManagerChilds.
    int count = 0;
    /// Number of markers of the current level.
    int count1 = 0;
    /// The level index whose group was taken.
    int count2 = 0;

    /// Hides the current marker and shows the next; the last one stays. Returns the current marker.
    rs::Ref<rs::GameObject> GoToNextCheckPoint();

    /// Builds the chain of the stored level, before the other scripts set up.
    void awake() override;

    static void describe(rs::TypeBuilder<MyPathManager>& t);
};

}  // namespace railsite

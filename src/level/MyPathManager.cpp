// Checkpoint guidance: builds the level's marker chain and advances it.
#include "level/MyPathManager.hpp"

#include "core/game.hpp"
#include "engine/store.hpp"

namespace railsite {

// Picks one group of markers by the stored level number, hides its children and shows the first.
// GoToNextCheckPoint then moves one child on per call, with Target kept in step with count. The
// group needs at least one child, since entry 0 is used without a test.
void MyPathManager::awake() {
    if (!_instance.get().alive()) _instance = self<MyPathManager>();

    count = 0;
    count1 = 0;
    // Stored levels count from 1 and groups from 0, so a stored 3 takes group 2.
    count2 = store().getInt(keys::kLevelNo, 0) - 1;

    rs::GameObject& group = CheckPointManage[count2].get();
    CkManagerChilds.clear();
    // Empty entries come first because the next loop assigns by index.
    for (int i = 0; i < group.childCount(); ++i) CkManagerChilds.push_back(rs::Ref<rs::GameObject>());

    for (int i = 0; i < group.childCount(); ++i) {
        CkManagerChilds[i] = rs::Ref<rs::GameObject>(&group.child(i));
        CkManagerChilds[i]->setActive(false);
        ++count1;
    }

    CkManagerChilds[0]->setActive(true);
    Target = CkManagerChilds[count];
}

rs::Ref<rs::GameObject> MyPathManager::GoToNextCheckPoint() {
    // With four markers count stops at 3, and further calls return the last marker unchanged.
    if (count == count1 - 1) return Target;
    CkManagerChilds[count]->setActive(false);
    ++count;
    CkManagerChilds[count]->setActive(true);
    Target = CkManagerChilds[count];
    return Target;
}

void MyPathManager::describe(rs::TypeBuilder<MyPathManager>& t) {
    t.classField("_instance", &_instance);
    t.field("CheckPointManage", &MyPathManager::CheckPointManage);
    t.privateField("CkManagerChilds", &MyPathManager::CkManagerChilds);
    t.privateField("Target", &MyPathManager::Target);
    t.privateField("count", &MyPathManager::count);
    t.privateField("count1", &MyPathManager::count1);
    t.privateField("count2", &MyPathManager::count2);
    t.method("GoToNextCheckPoint", &MyPathManager::GoToNextCheckPoint);
}

RAILSITE_SCRIPT(MyPathManager)

}  // namespace railsite

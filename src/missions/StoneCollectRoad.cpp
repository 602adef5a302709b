// The stone count of the road.
#include "missions/StoneCollectRoad.hpp"

namespace railsite {

// Compares the number of contacts with tagged stones against the tagged objects found afresh in
// each update, and raises a shared flag when they match.
void StoneCollectRoad::awake() {
    stoneCount = false;
    temp = 0;
}

void StoneCollectRoad::onTriggerEnter(rs::Collider& other) {
    if (other.gameObject().compareTag("StoneCount")) temp++;
}

void StoneCollectRoad::update() {
    stone.clear();
    for (rs::GameObject* s : findWithTag("StoneCount")) stone.push_back(rs::Ref<rs::GameObject>(s));
    // With five stones found, the fifth contact sets the flag; only awake lowers it here.
    if (temp == stone.count()) stoneCount = true;
}

void StoneCollectRoad::describe(rs::TypeBuilder<StoneCollectRoad>& t) {
    t.classField("stoneCount", &stoneCount);
    t.field("stone", &StoneCollectRoad::stone);
    t.field("temp", &StoneCollectRoad::temp);
}

RAILSITE_SCRIPT(StoneCollectRoad)

}  // namespace railsite

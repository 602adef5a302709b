// The rock drill: a staying contact starts a break-up of the touched group on every physics
// tick; each break-up, two seconds on, turns the group's pieces into loose bodies.
#include "missions/Drilling.hpp"

#include "level/GameManager.hpp"

namespace railsite {

void Drilling::gather(rs::RefList<rs::GameObject>& list, const char* tag) {
    list.clear();
    for (rs::GameObject* piece : findWithTag(tag)) list.push_back(rs::Ref<rs::GameObject>(piece));
}

void Drilling::awake() {
    gather(Stones_Obj1, "Stones");
    gather(Stones_Obj2, "Stones2");
    gather(Stones_Obj3, "Stones3");
    gather(Stones_Obj4, "Stones4");
}

void Drilling::onTriggerStay(rs::Collider& other) {
    const rs::GameObject& touched = other.gameObject();
    if (touched.compareTag("Stones")) {
        startSequence(Drilling_Process1());
        Sound1->setActive(true);
        debugLog("Drilling");
    } else if (touched.compareTag("Stones2")) {
        startSequence(Drilling_Process2());
        Sound2->setActive(true);
        debugLog("Drilling");
    } else if (touched.compareTag("Stones3")) {
        startSequence(Drilling_Process3());
        debugLog("Drilling");
    } else if (touched.compareTag("Stones4")) {
        startSequence(Drilling_Process4());
        debugLog("Drilling");
    }
}

void Drilling::onTriggerExit(rs::Collider& other) {
    const rs::GameObject& left = other.gameObject();
    if (left.compareTag("Stones") || left.compareTag("Stones2") || left.compareTag("Stones3") ||
        left.compareTag("Stones4"))
        debugLog("Drilling_Off");
}

// A piece that already has a body keeps it.
void Drilling::breakLoose(rs::GameObject& piece) {
    if (!piece.getComponent<rs::RigidBody>()) piece.addComponent<rs::RigidBody>();
}

void Drilling::countGroup(bool& counted) {
    if (!counted) {
        counted = true;
        ++count;
    }
}

rs::Sequence Drilling::Drilling_Process1() {
    co_await wait(2);
    for (auto& piece : Stones_Obj1) {
        breakLoose(*piece);
        Sound1->setActive(false);
        countGroup(S1);
    }
}

rs::Sequence Drilling::Drilling_Process2() {
    co_await wait(2);
    for (auto& piece : Stones_Obj2) {
        breakLoose(*piece);
        Sound2->setActive(false);
        countGroup(S2);
    }
}

rs::Sequence Drilling::Drilling_Process3() {
    co_await wait(2);
    for (auto& piece : Stones_Obj3) {
        breakLoose(*piece);
        countGroup(S3);
    }
}

rs::Sequence Drilling::Drilling_Process4() {
    co_await wait(2);
    for (auto& piece : Stones_Obj4) {
        breakLoose(*piece);
        countGroup(S4);
    }
}

// Asked again on every frame tick while two groups are down; the first call that comes due
// wins, and the win's time scale of 0 holds the rest.
void Drilling::update() {
    if (count == 2) invoke("Finishing", 2.5f);
}

void Drilling::Finishing() { GameManager::instance->Win(); }

void Drilling::describe(rs::TypeBuilder<Drilling>& t) {
    t.field("Stones_Obj1", &Drilling::Stones_Obj1);
    t.field("Stones_Obj2", &Drilling::Stones_Obj2);
    t.field("Stones_Obj3", &Drilling::Stones_Obj3);
    t.field("Stones_Obj4", &Drilling::Stones_Obj4);
    t.field("count", &Drilling::count);
    t.field("S1", &Drilling::S1);
    t.field("S2", &Drilling::S2);
    t.field("S3", &Drilling::S3);
    t.field("S4", &Drilling::S4);
    t.field("Sound1", &Drilling::Sound1);
    t.field("Sound2", &Drilling::Sound2);
    t.method("Finishing", &Drilling::Finishing);
}

RAILSITE_SCRIPT(Drilling)

}  // namespace railsite

// The rock drill. Every piece of a rock group shares the group's tag; a contact of the drill
// with any piece breaks the whole group loose two seconds later. Two broken groups win the
// level two and a half seconds after.
#pragma once

#include "engine/physics.hpp"
#include "engine/ref.hpp"
#include "engine/registry.hpp"
#include "engine/script.hpp"

namespace railsite {

class Drilling : public rs::Script {
public:
    /// The pieces of rock groups 1 to 4 (tags "Stones", "Stones2", "Stones3", "Stones4"),
    /// gathered from the scene when the drill is created.
    rs::RefList<rs::GameObject> Stones_Obj1;
    rs::RefList<rs::GameObject> Stones_Obj2;
    rs::RefList<rs::GameObject> Stones_Obj3;
    rs::RefList<rs::GameObject> Stones_Obj4;
    /// Groups broken so far.
    int count = 0;
    /// Group 1, 2, 3 or 4 has been counted.
    bool S1 = false;
    bool S2 = false;
    bool S3 = false;
    bool S4 = false;
    /// The drilling sounds of groups 1 and 2, shown while drilling them.
    rs::Ref<rs::GameObject> Sound1;
    rs::Ref<rs::GameObject> Sound2;

    void awake() override;
    void update() override;
    void onTriggerStay(rs::Collider& other) override;
    void onTriggerExit(rs::Collider& other) override;

    /// Ends the level as won; run as the delayed call "Finishing".
    void Finishing();

    static void describe(rs::TypeBuilder<Drilling>& t);

private:
    rs::Sequence Drilling_Process1();
    rs::Sequence Drilling_Process2();
    rs::Sequence Drilling_Process3();
    rs::Sequence Drilling_Process4();
    void gather(rs::RefList<rs::GameObject>& list, const char* tag);
    static void breakLoose(rs::GameObject& piece);
    void countGroup(bool& counted);
};

}  // namespace railsite

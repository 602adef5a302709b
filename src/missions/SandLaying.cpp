// The sand truck's dump cycle.
#include "missions/SandLaying.hpp"

#include <string>

#include "engine/animation.hpp"

namespace railsite {

namespace {
// Where the black-screen cut puts the truck: the start of the bed's second half.
const rs::Vec3 kSecondPosition{176.59f, 20.26f, 435.7f};
}  // namespace

// Drives the dump cycle in two halves. A zone contact stores the zone's renderer and collider,
// then offers the button and holds the truck; the press tips the body, counts the tip and starts
// the timed sequence that reveals the heap and frees the truck. The shared tip count also decides
// the cut, the last hint and which load update hides.
void SandLaying::awake() { dumperChecker = 0; }

void SandLaying::onTriggerEnter(rs::Collider& other) {
    rs::GameObject& zone = other.gameObject();
    if (!zone.compareTag("SandDump")) return;
    startSequence(dumperOpenBtnON());
    // Kept for dumperOpenBtnOFF, which uses them 2.5 s after the press; a contact with another
    // zone replaces them.
    sand1 = rs::Ref<rs::MeshRenderer>(&zone.require<rs::MeshRenderer>("renderer"));
    col = rs::Ref<rs::BoxCollider>(&zone.require<rs::BoxCollider>("box collider"));
}

rs::Sequence SandLaying::dumperOpenBtnON() {
    co_await wait(0.1f);
    dumperupBtn->setActive(true);
    // The truck stands still where it is until the cycle frees it.
    gameObject().require<rs::RigidBody>("rigid body").setKinematic(true);
}

void SandLaying::dumperUpFuntion() {
    dumperUp->require<rs::Animator>("animator").setBool("dumperup", true);
    dumberBack->setActive(false);
    sandPartical->setActive(true);
    // Counted before the sequence starts, so its checks for 4 and 8 include this tip.
    dumperChecker = dumperChecker + 1;
    startSequence(dumperOpenBtnOFF());
}

// After a press the button goes at 0.5 s, the heap appears at 2.5 s, and the pour ends and the
// truck is freed at 5.5 s.
rs::Sequence SandLaying::dumperOpenBtnOFF() {
    co_await wait(0.5f);
    dumperupBtn->setActive(false);

    co_await wait(2.0f);
    sand1->setEnabled(true);
    // With its collider off, a filled zone cannot be triggered again.
    col->setEnabled(false);

    co_await wait(3.0f);
    sandPartical->setActive(false);
    gameObject().require<rs::RigidBody>("rigid body").setKinematic(false);

    if (dumperChecker == 4) {
        blackImg->setActive(true);
        dumper->setPosition(kSecondPosition);
        const rs::Vec3 own = gameObject().eulerAngles();
        // Only the heading is reset to 0; the x and z tilt come from the object carrying this
        // script.
        dumper->setEulerAngles(rs::Vec3(own.x, 0, own.z));
        startSequence(blackImgoff1());
    }

    // Tips 1 to 7 show the hint; the eighth is the last, so there is nowhere to drive on to.
    moveForwadText->setActive(dumperChecker != 8);
    startSequence(moveForwadTextOFf());

    dumperUp->require<rs::Animator>("animator").setBool("dumperup", false);
    dumberBack->setActive(true);
}

rs::Sequence SandLaying::blackImgoff1() {
    co_await wait(2.0f);
    blackImg->setActive(false);
}

rs::Sequence SandLaying::moveForwadTextOFf() {
    co_await wait(2.0f);
    moveForwadText->setActive(false);
}

// Every second tip empties one of the four loads in the body.
void SandLaying::update() {
    // The count rises at the press, so at tip 2 sand11 disappears on the next update, not when the
    // pour ends.
    const int tips = dumperChecker;
    rs::GameObject* emptied = nullptr;
    if (tips == 2) emptied = &*sand11;
    if (tips == 4) emptied = &*sand22;
    if (tips == 6) emptied = &*sand33;
    if (tips == 8) emptied = &*sand44;
    // Zero and odd counts select no load.
    if (!emptied) return;
    emptied->setActive(false);
    debugLog(std::to_string(tips));
}

void SandLaying::describe(rs::TypeBuilder<SandLaying>& t) {
    t.field("dumperupBtn", &SandLaying::dumperupBtn);
    t.field("sandPartical", &SandLaying::sandPartical);
    t.field("moveForwadText", &SandLaying::moveForwadText);
    t.field("dumperUp", &SandLaying::dumperUp);
    t.field("dumberBack", &SandLaying::dumberBack);
    t.field("sand11", &SandLaying::sand11);
    t.field("sand22", &SandLaying::sand22);
    t.field("sand33", &SandLaying::sand33);
    t.field("sand44", &SandLaying::sand44);
    t.privateField("sand1", &SandLaying::sand1);
    t.privateField("col", &SandLaying::col);
    t.field("dumper", &SandLaying::dumper);
    t.classField("dumperChecker", &dumperChecker);
    t.field("blackImg", &SandLaying::blackImg);
    t.method("dumperUpFuntion", &SandLaying::dumperUpFuntion);
    t.method("dumperOpenBtnON", &SandLaying::dumperOpenBtnON);
    t.method("dumperOpenBtnOFF", &SandLaying::dumperOpenBtnOFF);
    t.method("blackImgoff1", &SandLaying::blackImgoff1);
    t.method("moveForwadTextOFf", &SandLaying::moveForwadTextOFf);
}

RAILSITE_SCRIPT(SandLaying)

}  // namespace railsite

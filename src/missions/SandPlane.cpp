// The road roller's levelling.
#include "missions/SandPlane.hpp"

namespace railsite {

namespace {
// Where the black-screen cut puts the roller: the start of the bed's second half.
const rs::Vec3 kSecondPosition{174.24f, 20.84f, 436.32f};
}  // namespace

// Swaps heaps for levelled sand as the roller touches them. Contacts with the two tags fill two
// pairs of references, and a heap contact also raises the shared count and starts SandPlaneWait,
// which does the swap shortly after. The same count triggers the cut and holds back the last hint.
void SandPlane::awake() { dumperChecker = 0; }

void SandPlane::onTriggerEnter(rs::Collider& other) {
    rs::GameObject& touched = other.gameObject();
    if (touched.compareTag("SandDump")) {
        sand1 = rs::Ref<rs::MeshRenderer>(&touched.require<rs::MeshRenderer>("renderer"));
        col = rs::Ref<rs::BoxCollider>(&touched.require<rs::BoxCollider>("box collider"));
        startSequence(SandPlaneWait());
        // The sequence waits before it reads the count, so this heap is already included in its
        // check for 6.
        dumperChecker = dumperChecker + 1;
        // Heaps 1 to 11 show the hint; the twelfth, the last, does not.
        moveForwadText->setActive(dumperChecker != 12);
    }
    if (touched.compareTag("SandDump1")) {
        sand2 = rs::Ref<rs::MeshRenderer>(&touched.require<rs::MeshRenderer>("renderer"));
        col1 = rs::Ref<rs::BoxCollider>(&touched.require<rs::BoxCollider>("box collider"));
    }
}

rs::Sequence SandPlane::SandPlaneWait() {
    // The pause leaves time for the contact with the levelled sand to set sand2 and col1, which
    // the swap below needs along with the heap's own pair.
    co_await wait(0.2f);
    sand1->setEnabled(false);
    col->setEnabled(false);
    col1->setEnabled(false);
    sand2->setEnabled(true);

    if (dumperChecker == 6) {
        blackImg->setActive(true);
        roller->setPosition(kSecondPosition);
        const rs::Vec3 own = gameObject().eulerAngles();
        // Faces the roller to heading 0 and keeps the x and z tilt of the object carrying this
        // script.
        roller->setEulerAngles(rs::Vec3(own.x, 0, own.z));
        startSequence(blackImgoff1());
    }
    startSequence(moveForwadTextOFf());
}

rs::Sequence SandPlane::blackImgoff1() {
    co_await wait(2.0f);
    blackImg->setActive(false);
}

rs::Sequence SandPlane::moveForwadTextOFf() {
    co_await wait(2.0f);
    moveForwadText->setActive(false);
}

void SandPlane::describe(rs::TypeBuilder<SandPlane>& t) {
    t.privateField("sand1", &SandPlane::sand1);
    t.privateField("sand2", &SandPlane::sand2);
    t.privateField("col", &SandPlane::col);
    t.privateField("col1", &SandPlane::col1);
    t.field("roller", &SandPlane::roller);
    t.field("moveForwadText", &SandPlane::moveForwadText);
    t.field("blackImg", &SandPlane::blackImg);
    t.classField("dumperChecker", &dumperChecker);
    t.method("SandPlaneWait", &SandPlane::SandPlaneWait);
    t.method("blackImgoff1", &SandPlane::blackImgoff1);
    t.method("moveForwadTextOFf", &SandPlane::moveForwadTextOFf);
}

RAILSITE_SCRIPT(SandPlane)

}  // namespace railsite

// Transforms: Euler angles read back in [0, 360), local and world placement, rotate and lookAt.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/math.hpp"
#include "support/test_app.hpp"

namespace {

// One absolute tolerance serves degrees, distances, matrix entries and the quaternion dot product
// alike.
constexpr float kTol = 1e-3f;

// Compares plain numbers, so 359.9999 does not match 0: an expected angle has to be written as it
// reads back. EXPECT rather than ASSERT lets all three axes report.
void expectVec(const rs::Vec3& got, const rs::Vec3& want, float tol = kTol) {
    EXPECT_NEAR(got.x, want.x, tol) << "x";
    EXPECT_NEAR(got.y, want.y, tol) << "y";
    EXPECT_NEAR(got.z, want.z, tol) << "z";
}

class Transforms : public ::testing::Test {
protected:
    Transforms()
        : app({[this](rs::Scene& s) {
              parent = &s.addRoot("Parent");
              child = &parent->addChild("Child");
          }}) {
        app.load();
    }
    // Declared before app so that the null initialisers run before app is constructed with the
    // lambda that fills these pointers.
    rs::GameObject* parent = nullptr;
    rs::GameObject* child = nullptr;
    rstest::TestApp app;
};

struct AngleCase {
    rs::Vec3 set;
    rs::Vec3 read;
};

// Takes WithParamInterface rather than TestWithParam, because Transforms already brings in
// ::testing::Test and a second copy of that base would be ambiguous.
class EulerReadBack : public Transforms, public ::testing::WithParamInterface<AngleCase> {};

TEST_P(EulerReadBack, IsInZeroTo360) {
    const AngleCase c = GetParam();
    child->setLocalEulerAngles(c.set);
    expectVec(child->localEulerAngles(), c.read);
    // The same rotation set as a quaternion reads back the same angles.
    child->setLocalRotation(rs::quatFromEuler(c.set));
    expectVec(child->localEulerAngles(), c.read);
}

// Angles below zero gain a turn (-20 reads as 340) and larger ones lose it (370 reads as 10);
// exactly 360 or -360 reads as 0.
INSTANTIATE_TEST_SUITE_P(Angles, EulerReadBack,
                         ::testing::Values(AngleCase{{-20, 0, 0}, {340, 0, 0}}, AngleCase{{0, -90, 0}, {0, 270, 0}},
                                           AngleCase{{0, 0, -0.5f}, {0, 0, 359.5f}}, AngleCase{{0, 370, 0}, {0, 10, 0}},
                                           AngleCase{{360, 0, -360}, {0, 0, 0}}, AngleCase{{10, 20, 30}, {10, 20, 30}},
                                           AngleCase{{-30, 200, 45}, {330, 200, 45}}));

TEST_F(Transforms, LocalEulerAnglesRoundTripExactlyAsSet) {
    // 7.5 is exact in binary, so the sum never drifts and the 193 values include both -720 and
    // 720, where the strict upper bound demands 0 instead of 360.
    for (float deg = -720; deg <= 720; deg += 7.5f) {
        child->setLocalEulerAngles({0, deg, 0});
        const float y = child->localEulerAngles().y;
        EXPECT_GE(y, 0.0f);
        EXPECT_LT(y, 360.0f);
        // Setting an angle already in range must leave it bit for bit the same, hence EXPECT_EQ
        // with no tolerance.
        child->setLocalEulerAngles(child->localEulerAngles());
        EXPECT_EQ(child->localEulerAngles().y, y);
    }
    // Beyond 90 degrees about X is kept as set, not folded into another triple.
    child->setLocalEulerAngles({100, 0, 0});
    // With X applied between Y and Z, (80, 180, 180) is the same rotation, so angles derived from
    // it could come back as that triple.
    expectVec(child->localEulerAngles(), {100, 0, 0});
}

TEST_F(Transforms, RotateTurnsAboutTheObjectsOwnAxes) {
    child->rotate({0, 90, 0});
    child->rotate({0, 90, 0});
    expectVec(child->localEulerAngles(), {0, 180, 0});
    child->setLocalEulerAngles({0, 0, 0});
    child->rotate({0, -30, 0});
    expectVec(child->localEulerAngles(), {0, 330, 0});
    // Turned 90 about Y, a turn about its own X tips its forward (world +X) downwards.
    child->setLocalEulerAngles({0, 90, 0});
    // This tells own axes from the parent's: about the parent's X, the forward vector would lie on
    // the axis and not move.
    child->rotate({90, 0, 0});
    expectVec(child->forward(), {0, -1, 0});
}

TEST_F(Transforms, LookAtFacesThePoint) {
    child->setPosition({1, 0, 1});
    // The offset is (0, 0, 10), pure +Z. Taking the point itself as a direction would give a
    // slanted forward, since x is 1.
    child->lookAt({1, 0, 11});
    expectVec(child->forward(), {0, 0, 1});
    child->lookAt({11, 0, 1});
    expectVec(child->forward(), {1, 0, 0});
    expectVec(child->eulerAngles(), {0, 90, 0});
    child->lookAt({1, 10, 1});  // straight up: forward follows, no NaN
    expectVec(child->forward(), {0, 1, 0});
    // The offset is zero and has no direction, so the upward facing from the step before must
    // survive.
    child->lookAt(child->position());  // its own position: stays as it was
    expectVec(child->forward(), {0, 1, 0});
}

TEST_F(Transforms, WorldPlacementFollowsTheParent) {
    parent->setPosition({1, 0, 0});
    parent->setLocalEulerAngles({0, 90, 0});
    child->setLocalPosition({0, 0, 1});
    // The parent's quarter turn carries local +Z to world +X: (1, 0, 0) + (1, 0, 0).
    expectVec(child->position(), {2, 0, 0});
    expectVec(child->eulerAngles(), {0, 90, 0});

    child->setPosition({1, 5, -3});
    expectVec(child->position(), {1, 5, -3});
    // The world offset from the parent is (0, 5, -3); under the parent's turn local +X points to
    // world -Z, so -3 in z becomes 3 in local x.
    expectVec(child->localPosition(), {3, 5, 0});

    child->setEulerAngles({0, 0, 0});
    // Cancelling the parent's 90 takes a local -90, which reads as 270.
    expectVec(child->localEulerAngles(), {0, 270, 0});
}

TEST_F(Transforms, TranslateMovesInLocalOrWorldAxes) {
    child->setLocalEulerAngles({0, 90, 0});
    child->translate({0, 0, 2});
    expectVec(child->position(), {2, 0, 0});
    // The flag selects world axes, so the same vector now adds to z although the child still faces
    // +X.
    child->translate({0, 0, 2}, true);
    expectVec(child->position(), {2, 0, 2});
}

// The world matrix, position and rotation worked out from scratch from the local values.
struct Reference {
    glm::mat4 matrix;
    // Kept apart from the matrix, because uneven scale above a turned object shears the matrix and
    // its rotation can no longer be read off directly.
    rs::Quat rotation;
};

// Recurses up to the root using local values only, so the expected result does not depend on any
// world value the objects hold. Scale applies first, then rotation, then translation.
Reference fromScratch(const rs::GameObject& o) {
    const glm::mat4 local = glm::translate(glm::mat4(1), o.localPosition()) * glm::mat4_cast(o.localRotation()) *
                            glm::scale(glm::mat4(1), o.localScale());
    if (!o.parent()) return {local, o.localRotation()};
    const Reference above = fromScratch(*o.parent());
    return {above.matrix * local, above.rotation * o.localRotation()};
}

void expectWorldFromScratch(const rs::GameObject& o, const std::string& step) {
    const Reference want = fromScratch(o);
    const glm::mat4 got = o.worldMatrix();
    // glm indexes by column first, so got[c][r] is row r of column c, and column 3 holds the
    // translation.
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) EXPECT_NEAR(got[c][r], want.matrix[c][r], kTol) << o.name() << " after " << step;
    expectVec(o.position(), rs::Vec3(want.matrix[3]));
    // A quaternion and its negative are the same rotation, so a dot product of -1 counts as a
    // match too.
    EXPECT_NEAR(std::abs(glm::dot(o.rotation(), want.rotation)), 1.0f, kTol) << o.name() << " after " << step;
}

TEST_F(Transforms, WorldIsTheChainOfLocalTransformsWhateverWasReadBetweenChanges) {
    rs::GameObject* grandchild = &child->addChild("Grandchild");
    grandchild->setLocalPosition({0, 1, 2});
    // Each step changes something, then reads only some of the objects (or none), so that
    // later steps find worlds left stale at different depths.
    struct Step {
        const char* what;
        std::function<void()> change;
        std::vector<rs::GameObject*> read;
    };
    // Steps build on one another, so their order matters. After the parent's turn only the parent
    // is read; the next step then changes the grandchild, whose world must still pick up that
    // unread turn.
    const std::vector<Step> steps = {
        {"nothing", [] {}, {grandchild}},
        {"the child moved, then the parent, unread",
         [&] {
             child->setLocalPosition({1, 0, 0});
             parent->setLocalPosition({0, 0, 5});
         },
         {grandchild}},
        {"the parent turned, only the parent read", [&] { parent->setLocalEulerAngles({0, 90, 0}); }, {parent}},
        {"the grandchild moved", [&] { grandchild->setLocalPosition({2, 0, 0}); }, {grandchild}},
        {"the parent stretched unevenly, the child turned",
         [&] {
             // Stretching the parent unevenly before turning the child puts shear into the
             // matrices below, which a world built from separate position, rotation and scale
             // would miss.
             parent->setLocalScale({2, 1, 0.5f});
             child->setLocalEulerAngles({0, 0, 30});
         },
         {grandchild}},
        {"the child scaled, the grandchild turned",
         [&] {
             child->setLocalScale({3, 3, 3});
             grandchild->rotate({10, 20, 0});
         },
         {child, grandchild}},
        {"the scales back to one", [&] {
             parent->setLocalScale({1, 1, 1});
             child->setLocalScale({1, 1, 1});
         },
         {}},
    };
    for (const Step& s : steps) {
        s.change();
        for (rs::GameObject* o : s.read) expectWorldFromScratch(*o, s.what);
    }
    // The last step reads nothing itself, so this is where its result is checked, on all three
    // levels.
    for (rs::GameObject* o : {parent, child, grandchild}) expectWorldFromScratch(*o, "all");
}

}  // namespace

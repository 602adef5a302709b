// Cameras as shipped: wherever the player has the dump truck's body on its tip slider, the
// truck's camera still sees the ground it is heading for over the body; the screwing
// close-up keeps the worker below the countdown at the top of the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/mat4x4.hpp>
#include <memory>
#include <string>
#include <vector>

#include "engine/content.hpp"
#include "engine/engine.hpp"
#include "app/widget_input.hpp"
#include "engine/rendering.hpp"
#include "engine/ui.hpp"
#include "support/shipped_game.hpp"
#include "support/test_app.hpp"

namespace {

// Whether the segment from a to b passes through a unit box drawn with this world matrix.
bool segmentHitsBox(const glm::mat4& world, rs::Vec3 a, rs::Vec3 b) {
    const glm::mat4 toLocal = glm::inverse(world);
    const rs::Vec3 p = rs::Vec3(toLocal * glm::vec4(a, 1));
    const rs::Vec3 d = rs::Vec3(toLocal * glm::vec4(b, 1)) - p;
    float t0 = 0, t1 = 1;
    for (int axis = 0; axis < 3; ++axis) {
        if (std::abs(d[axis]) < 1e-6f) {
            if (std::abs(p[axis]) > 0.5f) return false;
            continue;
        }
        float near = (-0.5f - p[axis]) / d[axis], far = (0.5f - p[axis]) / d[axis];
        if (near > far) std::swap(near, far);
        t0 = std::max(t0, near);
        t1 = std::min(t1, far);
        if (t0 > t1) return false;
    }
    return true;
}

// Shown parts drawn as boxes (or, with anyShape, as any shape, each inside its unit box).
void collectBoxes(const rs::GameObject& o, std::vector<const rs::GameObject*>& out, bool anyShape = false) {
    if (!o.activeSelf()) return;  // the dust shows only for a moment after a dump
    if (const auto* r = o.getComponent<rs::MeshRenderer>(); r && (anyShape || r->mesh == "box")) out.push_back(&o);
    for (const auto& child : o.children()) collectBoxes(*child, out, anyShape);
}

struct TruckCase {
    const char* name;
    const char* truck;
    float lowestTip;  // the tip slider's far end
};

class ShippedTruckCamera : public ::testing::TestWithParam<TruckCase>, protected rstest::ShippedGame {
protected:
    void SetUp() override {
        engine->loadSceneNow("GamePlay");
    }
};

TEST_P(ShippedTruckCamera, SeesTheGroundAheadOverTheBodyAtEveryTip) {
    const TruckCase& c = GetParam();
    const std::string truckPath = c.truck;
    rs::GameObject& truck = object(truckPath);
    rs::GameObject& body = object(truckPath + "/Body");
    const rs::GameObject& cam = object(truckPath + "/DriveCam");
    const float halfFov = cam.getComponent<rs::Camera>()->fieldOfView * 0.5f;
    for (float tip = 0; tip >= c.lowestTip; tip -= 10) {
        body.setLocalEulerAngles(rs::Vec3(tip, 0, 0));
        std::vector<const rs::GameObject*> boxes;
        collectBoxes(body, boxes);
        ASSERT_FALSE(boxes.empty());
        // Out of the dumping range the body only passes through, so it may hide a little more.
        const bool dumping = tip <= -90;
        for (const float ahead : {10.0f, 18.0f, 30.0f}) {
            if (ahead < 18 && !dumping) continue;
            SCOPED_TRACE(testing::Message() << "tipped " << tip << ", ground " << ahead << " m ahead");
            rs::Vec3 ground = truck.position() + truck.forward() * ahead;
            ground.y = truck.position().y;
            const rs::Vec3 sight = glm::normalize(ground - cam.position());
            EXPECT_LT(glm::degrees(std::acos(glm::dot(sight, cam.forward()))), halfFov) << "in the picture";
            for (const rs::GameObject* box : boxes)
                EXPECT_FALSE(segmentHitsBox(box->worldMatrix(), cam.position(), ground)) << box->path() << " in the way";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, ShippedTruckCamera,
                         ::testing::Values(TruckCase{"MainLevel4", "Level4/Truck", -120},
                                           TruckCase{"ExtendedLevel4", "PanelLevel4/Truck", -120},
                                           TruckCase{"ExtendedLevel5", "PanelLevel5/Truck", -120}),
                         [](const auto& info) { return std::string(info.param.name); });

// How far up the screen a point is drawn: 1 at the top edge, -1 at the bottom.
float screenHeightOf(const rs::GameObject& cam, rs::Vec3 point) {
    const rs::Vec3 p = rs::Vec3(glm::inverse(cam.worldMatrix()) * glm::vec4(point, 1));
    const float halfFov = glm::radians(cam.getComponent<rs::Camera>()->fieldOfView * 0.5f);
    return p.y / p.z / std::tan(halfFov);
}

TEST(ShippedCloseUp, TheScrewingCloseUpKeepsTheWorkerBelowTheCountdown) {
    rs::ClassValues::resetAll();
    rstest::TempDir dir;
    rs::ContentLoader loader(RAILSITE_SOURCE_CONTENT);
    rs::Engine engine(rs::Engine::Options{loader.buildList(), loader.builder(), dir.path() / "save", false});
    engine.loadSceneNow("GamePlay");
    const rs::GameObject* cam = engine.scene()->findPath("Level10/Worker/CloseCam");
    const rs::GameObject* figure = engine.scene()->findPath("Level10/Worker/Figure");
    const rs::GameObject* timer = engine.scene()->findPath("Canvas/PauseBtn/Timer");
    ASSERT_TRUE(cam && figure && timer);
    const railsite::Rect label = railsite::ScreenLayout{}.rectOf(*timer->getComponent<rs::Widget>());
    const float labelBottom = 1 - 2 * label.max.y / railsite::kReferenceHeight;
    std::vector<const rs::GameObject*> boxes;
    collectBoxes(*figure, boxes, true);
    ASSERT_FALSE(boxes.empty());
    for (const rs::GameObject* box : boxes)
        for (const float y : {-0.5f, 0.5f})
            for (const float x : {-0.5f, 0.5f})
                for (const float z : {-0.5f, 0.5f}) {
                    const rs::Vec3 corner = rs::Vec3(box->worldMatrix() * glm::vec4(x, y, z, 1));
                    EXPECT_LT(screenHeightOf(*cam, corner), labelBottom) << box->path();
                }
}

}  // namespace

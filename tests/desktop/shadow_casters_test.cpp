// Which casters the shadow map draws: nothing while all stands, only the movers over the
// kept still map while few things move, everything when the map's place or the scene changed.
#include "desktop/shadow_casters.hpp"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

using railsite::desktop::kMeshKinds;
using railsite::desktop::MeshInstance;
using railsite::desktop::MeshKind;
using railsite::desktop::ShadowCasters;
using Work = ShadowCasters::Work;

namespace {

constexpr int kBox = static_cast<int>(MeshKind::Box);
constexpr int kSphere = static_cast<int>(MeshKind::Sphere);

// A site of three boxes (ground, shed, truck) and a ball (a wheel), the truck and its wheel
// offset by `shake` along X.
ShadowCasters::Lists site(float shake = 0, bool withShed = true) {
    auto at = [](float x) { return MeshInstance{glm::translate(glm::mat4(1), glm::vec3(x, 0, 0)), glm::vec4(1), glm::vec4(0)}; };
    ShadowCasters::Lists lists;
    lists[kBox] = {at(0), at(10 + shake)};
    if (withShed) lists[kBox].push_back(at(-20));
    lists[kSphere] = {at(12 + shake)};
    return lists;
}

std::size_t count(const ShadowCasters::Lists& lists) {
    std::size_t n = 0;
    for (const auto& list : lists) n += list.size();
    return n;
}

}  // namespace

TEST(ShadowCasters, OnlyWhatMovesIsDrawnOverTheKeptStillMap) {
    const glm::mat4 sun(1), otherSun = glm::translate(glm::mat4(1), glm::vec3(0.1f, 0, 0));
    struct Step {
        const char* what;
        ShadowCasters::Lists solid;
        glm::mat4 sunView;
        Work work;
        std::size_t still, movers;  // counted after the step (still: as drawn at the last All)
    };
    const Step steps[] = {
        {"the first frame draws everything, all still", site(), sun, Work::All, 4, 0},
        {"nothing moved", site(), sun, Work::Keep, 4, 0},
        {"less than a centimetre keeps the map", site(0.005f), sun, Work::Keep, 4, 0},
        {"the truck moved: everything again, the truck and its wheel as movers", site(0.05f), sun, Work::All, 2, 2},
        {"it shakes on: only the movers", site(0.02f), sun, Work::Movers, 2, 2},
        {"and on", site(0.06f), sun, Work::Movers, 2, 2},
        {"it came to rest within a centimetre of where it was drawn", site(0.065f), sun, Work::Keep, 2, 2},
        {"the map moved with the camera: everything, the resting truck still", site(0.065f), otherSun, Work::All, 4, 0},
        {"the shed is gone: everything, all counted still", site(0.065f, false), otherSun, Work::All, 3, 0},
    };
    ShadowCasters casters;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        EXPECT_EQ(casters.update(step.solid, step.sunView), step.work);
        EXPECT_EQ(count(casters.still()), step.still);
        EXPECT_EQ(count(casters.movers()), step.movers);
        EXPECT_EQ(casters.anyMovers(), step.movers > 0);
    }
    // The movers are where they stand now.
    casters.update(site(0.3f, false), otherSun);
    casters.update(site(0.4f, false), otherSun);
    ASSERT_EQ(casters.movers()[kBox].size(), 1u);
    EXPECT_FLOAT_EQ(casters.movers()[kBox][0].model[3].x, 10.4f);
    EXPECT_FLOAT_EQ(casters.movers()[kSphere][0].model[3].x, 12.4f);
}

TEST(ShadowCasters, AStillThingThatMovesMakesTheStillMapAgain) {
    ShadowCasters casters;
    const glm::mat4 sun(1);
    casters.update(site(), sun);
    casters.update(site(0.1f), sun);
    ASSERT_EQ(casters.update(site(0.2f), sun), Work::Movers);
    auto shedMoved = site(0.3f);
    shedMoved[kBox][2].model[3].y += 0.5f;
    EXPECT_EQ(casters.update(shedMoved, sun), Work::All);
    EXPECT_EQ(count(casters.still()), 1u) << "only the ground stood still since the frame before";
    // Forgotten maps (the look switched) are drawn afresh.
    casters.forget();
    EXPECT_EQ(casters.update(shedMoved, sun), Work::All);
    EXPECT_EQ(count(casters.still()), 4u);
}

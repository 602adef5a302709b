// Telling the still casters from the moving ones, frame by frame.
#include "desktop/shadow_casters.hpp"

#include <algorithm>

namespace railsite::desktop {

namespace {

// A centimetre is a few hundredths of a shadow texel: bodies settling by a hair keep a map.
constexpr float kStill = 0.01f;

bool closeTo(const MeshInstance& a, const MeshInstance& b) {
    for (int c = 0; c < 4; ++c) {
        const glm::vec4 d = glm::abs(a.model[c] - b.model[c]);
        if (std::max(std::max(d.x, d.y), std::max(d.z, d.w)) > kStill) return false;
    }
    return true;
}

bool sameCounts(const ShadowCasters::Lists& a, const ShadowCasters::Lists& b) {
    for (int k = 0; k < kMeshKinds; ++k)
        if (a[k].size() != b[k].size()) return false;
    return true;
}

}  // namespace

ShadowCasters::Work ShadowCasters::update(const Lists& solid, const glm::mat4& sunView) {
    const bool sameView = valid_ && sunView == sunView_;
    // Nothing stands more than a centimetre from where the shadow map drew it.
    bool keep = sameView && sameCounts(solid, drawn_);
    for (int k = 0; keep && k < kMeshKinds; ++k)
        for (std::size_t i = 0; keep && i < solid[k].size(); ++i) keep = closeTo(solid[k][i], drawn_[k][i]);
    // Only movers moved: the still things stand where the still map drew them.
    bool moversOnly = !keep && sameView && anyMovers_ && sameCounts(solid, base_);
    for (int k = 0; moversOnly && k < kMeshKinds; ++k)
        for (std::size_t i = 0; moversOnly && i < solid[k].size(); ++i)
            moversOnly = !isStill_[k][i] || closeTo(solid[k][i], base_[k][i]);

    Work work = keep ? Work::Keep : moversOnly ? Work::Movers : Work::All;
    if (work == Work::All) {
        // Still is what has not moved at all since the frame before; when the things shown
        // changed, every one counts as still until it is seen to move.
        const bool comparable = sameCounts(solid, previous_);
        for (int k = 0; k < kMeshKinds; ++k) {
            isStill_[k].resize(solid[k].size());
            still_[k].clear();
            for (std::size_t i = 0; i < solid[k].size(); ++i) {
                isStill_[k][i] = !comparable || solid[k][i].model == previous_[k][i].model;
                if (isStill_[k][i]) still_[k].push_back(solid[k][i]);
            }
        }
        base_ = solid;
        sunView_ = sunView;
        valid_ = true;
    }
    if (work != Work::Keep) {
        anyMovers_ = false;
        for (int k = 0; k < kMeshKinds; ++k) {
            movers_[k].clear();
            for (std::size_t i = 0; i < solid[k].size(); ++i)
                if (!isStill_[k][i]) movers_[k].push_back(solid[k][i]);
            anyMovers_ = anyMovers_ || !movers_[k].empty();
        }
        drawn_ = solid;
    }
    previous_ = solid;
    return work;
}

}  // namespace railsite::desktop

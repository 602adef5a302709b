// Which solid things the sun's shadow map has to draw this frame. The depth of the things that
// stand still is kept in a map of its own; while only a few things move (a machine shaking on
// its springs, a worker walking) each frame copies that map and draws just the movers over it,
// instead of drawing the whole site again.
#pragma once

#include <array>
#include <glm/glm.hpp>
#include <vector>

#include "desktop/frame_view.hpp"

namespace railsite::desktop {

class ShadowCasters {
public:
    using Lists = std::array<std::vector<MeshInstance>, kMeshKinds>;

    enum class Work {
        Keep,    ///< the shadow map still holds what stands where it stands: draw nothing
        Movers,  ///< copy the still things' map into the shadow map, draw movers() over it
        All,     ///< draw still() into the still map and into the shadow map, then movers()
    };

    /// Compares this frame's solid things (by kind, in the frame's tree order) and the sun's
    /// view of them with what the maps were drawn from, and says what to draw. A thing is
    /// still when it stands where it stood the frame before; within a centimetre of where a
    /// map drew it counts as not moved.
    Work update(const Lists& solid, const glm::mat4& sunView);

    /// The still things, as they were when the still map was drawn (after All).
    const Lists& still() const { return still_; }
    /// The things that moved, where they stand now (after All or Movers; may be empty).
    const Lists& movers() const { return movers_; }
    /// Whether movers() holds anything (else the shadow map alone holds every caster).
    bool anyMovers() const { return anyMovers_; }

    /// The maps were lost (the look switched): the next update draws all.
    void forget() { valid_ = false; }

private:
    bool valid_ = false;
    glm::mat4 sunView_{0};
    Lists previous_;  // last frame's solid things: what "still" is judged against
    Lists base_;      // every thing as the still map was drawn, movers included
    Lists drawn_;     // every thing as the shadow map was last drawn
    std::array<std::vector<char>, kMeshKinds> isStill_;
    Lists still_, movers_;
    bool anyMovers_ = false;
};

}  // namespace railsite::desktop

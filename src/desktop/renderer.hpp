// Draws a FrameView's meshes with OpenGL ES 3.0: one instanced draw per mesh kind and pass,
// flat-shaded by the sun, in each object's own colour. Needs a current GL context.
#pragma once

#include <array>
#include <stdexcept>

#include "desktop/frame_view.hpp"
#include "desktop/meshes.hpp"

namespace railsite::desktop {

/// The GL context cannot do what the renderer needs (the message says what).
class GraphicsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Renderer {
public:
    /// Compiles the shaders and uploads the meshes; throws GraphicsError.
    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    /// Clears to the view's background and draws every instance, into a drawing area of
    /// this many pixels.
    void draw(const FrameView& frame, int width, int height);
    /// Draw calls made by the last draw().
    int drawCalls() const { return drawCalls_; }

private:
    struct Batch {
        unsigned vao = 0;
        unsigned instances = 0;
        std::size_t capacity = 0;  // instances the buffer holds
    };
    void upload(Batch& b, const std::vector<MeshInstance>& list);

    unsigned program_ = 0;
    int viewProjection_ = -1, sunDirection_ = -1, ambient_ = -1, tint_ = -1;
    std::array<unsigned, kMeshKinds> vertices_{};
    std::array<int, kMeshKinds> vertexCount_{};
    std::array<Batch, kMeshKinds> opaque_{}, translucent_{};
    int drawCalls_ = 0;
};

}  // namespace railsite::desktop

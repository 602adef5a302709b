// The widgets over the 3D view, kept as a picture of their own. Buttons, icons and words are
// many small blended shapes read through a filtered texture, dear on a software renderer
// (in a level with a dozen hold buttons, about a quarter of the frame), and they seldom change
// while the view under them moves. A frame whose widgets draw exactly what the frame before
// drew lays the kept picture over the view, only over the boxes the widgets cover; a frame
// whose widgets change draws them straight into the window, as before, so a widget that moves
// every frame (a stick held by a finger, a loading bar) costs nothing more. Needs a current GL
// context.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "app/widget_input.hpp"
#include "desktop/gl.hpp"

struct ImDrawData;

namespace railsite::desktop {

/// A box of framebuffer pixels, x and y from the bottom left, max excluded.
struct PixelBox {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool operator==(const PixelBox&) const = default;
};

/// Boxes that together cover every pixel `shapes` (boxes that may overlap) cover, none of them
/// overlapping another: boxes that overlap, or lie within `gap` pixels of each other, are
/// joined into the box around both. `shapes` is reordered and overwritten.
void joinBoxes(std::vector<PixelBox>& shapes, int gap, std::vector<PixelBox>& out);

/// A plain fill that a draw-list callback draws: its rectangle (display points) and colour.
/// The callback's data is the fill's place in the frame's list of them.
struct PanelFill {
    Rect rect;
    unsigned color = 0;
};

class QueuedFrames;

class WidgetLayer {
public:
    /// Draws one frame's widgets: `render` draws ImGui's draw data into the bound framebuffer.
    using Render = void (*)(ImDrawData*);

    /// `queued`, when given, lets the driver give back a picture deleted for one of another
    /// size before the new one is made.
    explicit WidgetLayer(Render render, QueuedFrames* queued = nullptr);
    ~WidgetLayer();
    WidgetLayer(const WidgetLayer&) = delete;
    WidgetLayer& operator=(const WidgetLayer&) = delete;

    /// Draws `data` over the window (framebuffer 0) of `width` x `height` pixels, with the
    /// fills its callbacks draw (a callback's data is its fill's index in `fills`; other
    /// callbacks are taken to draw anywhere in their clip rectangle). The kept picture holds
    /// only the box around the widgets: while it is drawn, `data`'s DisplayPos and
    /// DisplaySize say that box, and callbacks draw within them.
    void draw(ImDrawData& data, std::span<const PanelFill> fills, int width, int height);

    /// Whether `data` with `fills` at this size draws exactly what the last draw() drew.
    bool sameAsLast(const ImDrawData& data, std::span<const PanelFill> fills, int width, int height);

    /// How the last frame's widgets came to the window.
    enum class Way { Drawn, KeptAndLaid, Laid };
    Way lastWay() const { return lastWay_; }
    /// The boxes the kept picture is laid over (framebuffer pixels), for the last picture kept.
    const std::vector<PixelBox>& boxes() const { return boxes_; }

    /// Forgets the kept picture but keeps its texture for the next one (the next frame draws
    /// afresh).
    void drop();
    /// Forgets the kept picture and hands its texture back (the next frame draws afresh).
    void forget();
    /// Whether a texture is kept (forget() would hand one back).
    bool holdsTexture() const { return fbo_ != 0; }

private:
    void sign(const ImDrawData& data, std::span<const PanelFill> fills, int width, int height);
    void findBoxes(const ImDrawData& data, std::span<const PanelFill> fills, int width, int height);
    void makeTarget(int width, int height, int windowWidth, int windowHeight);
    void lay(int width, int height);

    Render render_;
    QueuedFrames* queuedFrames_;
    std::vector<std::uint8_t> signature_, previous_;  // what decides the picture, this frame and the last
    bool kept_ = false;  // the picture holds `previous_`
    Way lastWay_ = Way::Drawn;
    std::vector<PixelBox> shapes_, boxes_;
    std::vector<float> corners_;  // the boxes as triangles, clip space and picture place
    GLuint program_ = 0, vao_ = 0, vertices_ = 0;
    GLint pictureUniform_ = -1;
    GLuint fbo_ = 0, texture_ = 0;
    int width_ = 0, height_ = 0;  // the texture's size (it may be larger than the picture)
    PixelBox picture_;            // the window's pixels the picture holds, from its corner
    std::size_t vertexCount_ = 0;
};

}  // namespace railsite::desktop

// Draws the scene's widgets with Dear ImGui's draw lists, over the 3D view: large, rounded,
// touch-friendly shapes, labels in their own size and colour, images as coloured panels.
// Plain panels skip ImGui's textured shader: a full-window panel through it costs a software
// renderer more than the whole 3D view, so they are drawn by a callback in their place in the
// drawing order with a flat-colour shader. Needs a current GL context.
#pragma once

#include <memory>
#include <vector>

#include "desktop/frame_view.hpp"
#include "app/widget_input.hpp"
#include "desktop/widget_layer.hpp"

struct ImFont;
struct ImFontAtlas;
struct ImDrawList;
struct ImDrawCmd;

namespace railsite::desktop {

/// The widgets' fonts, their glyphs already baked into the atlas's pixels: two sizes of one
/// face, or ImGui's own font where that face is not installed. Needs neither GL nor an ImGui
/// context, so the window makes it on a thread of its own while it opens; ImGui's context
/// is then made over it (ImGui::CreateContext(atlas)), which leaves it to its owner.
std::unique_ptr<ImFontAtlas> makeWidgetFonts();

class WidgetPainter {
public:
    /// Takes its fonts from ImGui's atlas, made by makeWidgetFonts; call once after
    /// ImGui::CreateContext, before the renderer backend makes its font texture.
    WidgetPainter();
    ~WidgetPainter();
    WidgetPainter(const WidgetPainter&) = delete;
    WidgetPainter& operator=(const WidgetPainter&) = delete;

    /// Draws `frame.widgets` in their order into ImGui's background draw list. Call between
    /// ImGui::NewFrame and ImGui::Render.
    void draw(const FrameView& frame, const ScreenLayout& screen, const WidgetInput& input, LoadingBars& bars,
              double gameTime, bool loadPending);

    /// The parts of the window that `frame`'s widgets will cover with solid colour, as shares
    /// of the window's width and height (0, 0 top left): inside the rounded faces of opaque
    /// buttons and hold buttons, pressed or not, and opaque image panels, each kept a few
    /// pixels clear of its edge. The 3D view under them is never seen.
    void solidAreas(const FrameView& frame, const ScreenLayout& screen, std::vector<Rect>& out) const;

    /// This frame's plain panels, which its draw-list callbacks draw (their data: the index here).
    const std::vector<PanelFill>& panels() const { return panels_; }

    /// The widget the game controller's focus is on, outlined when it is drawn (null: none).
    void setFocus(const rs::Widget* w) { focus_ = w; }

private:
    const rs::Widget* focus_ = nullptr;
    struct Line {
        const char* begin;
        const char* end;
        float width;
    };
    // How a button stands: raised and ready, pushed in by a finger, or flat while it cannot be used.
    enum class Look { Raised, Pressed, Flat };
    ImFont* fontFor(float pixels) const;
    void text(ImDrawList& dl, const char* s, const Rect& r, float pixels, unsigned color, const char* alignment);
    float labelPixels(const char* s, const Rect& r, float maxPixels, float heightShare) const;
    void label(ImDrawList& dl, const char* s, const Rect& r, unsigned color, float maxPixels, float heightShare = 0.45f);
    Rect buttonFace(ImDrawList& dl, const Rect& r, const rs::Color& c, Look look, float rounding, float scale,
                    unsigned frame, float frameWidth);
    void iconAndLabel(ImDrawList& dl, const Rect& r, const std::string& icon, const std::string& caption, unsigned ink,
                      unsigned face, float maxPixels);
    void panel(ImDrawList& dl, const Rect& r, unsigned color);
    static void drawPanel(const ImDrawList* list, const ImDrawCmd* cmd);

    ImFont* small_ = nullptr;
    ImFont* large_ = nullptr;
    std::vector<Line> lines_;    // reused from label to label
    std::vector<PanelFill> panels_;  // this frame's, until ImGui has rendered them
    glm::vec2 display_{1, 1};
    unsigned program_ = 0, vao_ = 0, corners_ = 0;
    int rectUniform_ = -1, colorUniform_ = -1;
};

}  // namespace railsite::desktop

// Widget drawing: labels with wrapping and alignment, buttons, hold buttons, images,
// sliders, joysticks and loading bars.
#include "desktop/widget_painter.hpp"

#include "desktop/gl.hpp"
#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <filesystem>

#include "desktop/gl_program.hpp"
#include "desktop/renderer.hpp"
#include "desktop/widget_icons.hpp"

namespace railsite::desktop {

namespace {

// Text for labels and buttons. DejaVu ships with nearly every Linux desktop; without it the
// labels fall back to ImGui's own small font, scaled.
const char* kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
constexpr float kSmallFontPixels = 24;
constexpr float kLargeFontPixels = 64;
// The smallest words that still read on a phone's screen: on a small window, where the layout
// shrinks the reference screen to half or less, words are kept at least this tall.
constexpr float kLegiblePixels = 12;

// A label's size on this screen: its own scaled to the window, but never below what reads
// (nor above the size it was given).
float legiblePixels(float fontSize, float scale) {
    return std::max(fontSize * scale, std::min(fontSize, kLegiblePixels));
}

ImVec2 im(glm::vec2 v) { return ImVec2(v.x, v.y); }

ImU32 toU32(const rs::Color& c) {
    auto byte = [](float v) { return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return IM_COL32(byte(c.r), byte(c.g), byte(c.b), byte(c.a));
}

rs::Color shade(const rs::Color& c, float k) { return rs::Color{c.r * k, c.g * k, c.b * k, c.a}; }

float luminance(const rs::Color& c) { return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b; }

// A control that cannot be used: grey, and as solid as the control itself (a see-through
// face let the scene show through and read as a rendering fault, not as "not now").
rs::Color greyed(const rs::Color& c) {
    const float l = luminance(c) * 0.45f + 0.22f;
    return rs::Color{l + (c.r - l) * 0.15f, l + (c.g - l) * 0.15f, l + (c.b - l) * 0.15f, c.a};
}

// Dark writing on light colours, white on dark ones.
rs::Color writingOn(const rs::Color& background, float alpha = 1) {
    return luminance(background) > 0.55f ? rs::Color{0.08f, 0.08f, 0.1f, alpha} : rs::Color{1, 1, 1, alpha};
}

// The one painter whose panels the draw callback draws.
WidgetPainter* current = nullptr;

const char* kPanelVertexShader = R"(#version 300 es
layout(location = 0) in vec2 aCorner;
uniform vec4 uRect;  // min and max corner, in clip space
void main() {
    gl_Position = vec4(mix(uRect.xy, uRect.zw, aCorner), 0.0, 1.0);
}
)";

const char* kPanelFragmentShader = R"(#version 300 es
precision mediump float;
uniform vec4 uColor;
out vec4 fragColor;
void main() {
    fragColor = uColor;
}
)";

// The icon a widget shows: its own, or else its sprite's when the sprite is named like an icon
// (a script that swaps the sprite, such as a sound switch, swaps the icon with it).
const std::string& iconOf(const std::string& icon, const rs::Sprite& sprite) {
    static const std::string none;
    if (!icon.empty() && hasIcon(icon)) return icon;
    if (hasIcon(sprite.name)) return sprite.name;
    return none;
}

// The words on a button: its label, or else the name of a sprite that is no icon.
const std::string& captionOf(const std::string& label, const rs::Sprite& sprite) {
    return label.empty() && !hasIcon(sprite.name) ? sprite.name : label;
}

// A button's lip and the rounding of its corners, in window pixels, by its rectangle.
float lipOf(const Rect& r, float scale) { return std::clamp(5 * scale, 1.5f, r.size().y * 0.1f); }
float roundingOf(const Rect& r, float scale) { return std::min(std::min(r.size().x, r.size().y) * 0.25f, 14 * scale); }

float unitFraction(float value, float lo, float hi) {
    if (hi == lo) return 0;
    return std::clamp((value - lo) / (hi - lo), 0.0f, 1.0f);
}

}  // namespace

std::unique_ptr<ImFontAtlas> makeWidgetFonts() {
    auto atlas = std::make_unique<ImFontAtlas>();
    std::error_code ec;
    ImFont* small = nullptr;
    ImFont* large = nullptr;
    if (std::filesystem::exists(kFontFile, ec)) {
        ImFontConfig config;
        config.OversampleH = 2;
        small = atlas->AddFontFromFileTTF(kFontFile, kSmallFontPixels, &config);
        config.OversampleH = 1;
        large = atlas->AddFontFromFileTTF(kFontFile, kLargeFontPixels, &config);
    }
    if (!small || !large) {
        atlas->Clear();
        atlas->AddFontDefault();
    }
    // The glyphs are baked here, once (the renderer backend's texture and the window's
    // coverage-only one are made from these pixels).
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    atlas->GetTexDataAsAlpha8(&pixels, &width, &height);
    return atlas;
}

WidgetPainter::WidgetPainter() {
    const ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
    small_ = atlas.Fonts.Size > 0 ? atlas.Fonts[0] : nullptr;
    large_ = atlas.Fonts.Size > 1 ? atlas.Fonts[1] : small_;
    if (!small_) throw GraphicsError("the widgets have no font");

    program_ = buildProgram("the panel shader", kPanelVertexShader, kPanelFragmentShader);
    rectUniform_ = glGetUniformLocation(program_, "uRect");
    colorUniform_ = glGetUniformLocation(program_, "uColor");
    const float corners[] = {0, 0, 1, 0, 0, 1, 1, 1};
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &corners_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, corners_);
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    current = this;
}

WidgetPainter::~WidgetPainter() {
    if (current == this) current = nullptr;
    glDeleteBuffers(1, &corners_);
    glDeleteVertexArrays(1, &vao_);
    glDeleteProgram(program_);
}

void WidgetPainter::panel(ImDrawList& dl, const Rect& r, unsigned color) {
    if ((color >> IM_COL32_A_SHIFT) == 0) return;
    panels_.push_back(PanelFill{r, color});
    dl.AddCallback(&WidgetPainter::drawPanel, reinterpret_cast<void*>(panels_.size() - 1));
    dl.AddCallback(ImDrawCallback_ResetRenderState, nullptr);
}

void WidgetPainter::drawPanel(const ImDrawList*, const ImDrawCmd* cmd) {
    if (!current) return;
    const WidgetPainter& p = *current;
    const PanelFill& panel = p.panels_[reinterpret_cast<std::uintptr_t>(cmd->UserCallbackData)];
    const ImVec4 c = ImGui::ColorConvertU32ToFloat4(panel.color);
    // The part of the display drawn into the bound framebuffer: the whole window, or the box
    // around the widgets when they are kept as a picture of their own.
    const ImDrawData* data = ImGui::GetDrawData();
    const glm::vec2 scale(data->FramebufferScale.x, data->FramebufferScale.y);
    const glm::vec2 origin(data->DisplayPos.x, data->DisplayPos.y);
    const glm::vec2 display(data->DisplaySize.x, data->DisplaySize.y);
    const glm::vec2 end = glm::min(origin + display, p.display_);
    const float framebufferHeight = display.y * scale.y;
    if (c.w >= 1.0f) {
        // An opaque panel is a clear of its rectangle, the fastest fill there is.
        const glm::vec2 lo = (glm::max(panel.rect.min, origin) - origin) * scale;
        const glm::vec2 hi = (glm::min(panel.rect.max, end) - origin) * scale;
        if (hi.x <= lo.x || hi.y <= lo.y) return;
        glEnable(GL_SCISSOR_TEST);
        glScissor(static_cast<GLint>(lo.x), static_cast<GLint>(framebufferHeight - hi.y),
                  static_cast<GLsizei>(hi.x - lo.x), static_cast<GLsizei>(hi.y - lo.y));
        glClearColor(c.x, c.y, c.z, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        return;
    }
    // ImGui sets the scissor only for the commands it draws itself: a callback would get
    // whatever box was set last (by the previous command, or by the 3D view's passes when it
    // comes first), so the panel is cut to its own command's clip rectangle.
    {
        const glm::vec2 clipLo = (glm::max(glm::vec2(cmd->ClipRect.x, cmd->ClipRect.y), origin) - origin) * scale;
        const glm::vec2 clipHi = (glm::min(glm::vec2(cmd->ClipRect.z, cmd->ClipRect.w), end) - origin) * scale;
        if (clipHi.x <= clipLo.x || clipHi.y <= clipLo.y) return;
        glEnable(GL_SCISSOR_TEST);
        glScissor(static_cast<GLint>(clipLo.x), static_cast<GLint>(framebufferHeight - clipHi.y),
                  static_cast<GLsizei>(clipHi.x - clipLo.x), static_cast<GLsizei>(clipHi.y - clipLo.y));
    }
    // Display points (y down) to clip space (y up); ImGui's blending is still on.
    const glm::vec2 lo = (panel.rect.min - origin) / display * 2.0f - 1.0f, hi = (panel.rect.max - origin) / display * 2.0f - 1.0f;
    glUseProgram(p.program_);
    glUniform4f(p.rectUniform_, lo.x, -lo.y, hi.x, -hi.y);
    glUniform4f(p.colorUniform_, c.x, c.y, c.z, c.w);
    glBindVertexArray(p.vao_);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

ImFont* WidgetPainter::fontFor(float pixels) const { return pixels <= kSmallFontPixels * 1.25f ? small_ : large_; }

void WidgetPainter::text(ImDrawList& dl, const char* s, const Rect& r, float pixels, unsigned color,
                         const char* alignment) {
    if (!s || !*s || pixels < 1) return;
    ImFont* font = fontFor(pixels);
    const float scale = pixels / font->FontSize;
    const float wrap = r.size().x;
    const char* end = s + std::strlen(s);

    // Break into lines: at each newline, and where the next word would leave the rectangle.
    lines_.clear();
    for (const char* p = s; p <= end;) {
        const char* para = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
        if (!para) para = end;
        while (true) {
            const char* e = wrap > 1 ? font->CalcWordWrapPositionA(scale, p, para, wrap) : para;
            if (e == p && p < para) {  // one glyph wider than the box: it gets a line of its own
                ++e;
                while (e < para && (static_cast<unsigned char>(*e) & 0xC0) == 0x80) ++e;
            }
            const char* visibleEnd = e;
            while (visibleEnd > p && visibleEnd[-1] == ' ') --visibleEnd;
            lines_.push_back(Line{p, visibleEnd, font->CalcTextSizeA(pixels, FLT_MAX, 0, p, visibleEnd).x});
            p = e;
            while (p < para && *p == ' ') ++p;
            if (p >= para) break;
        }
        p = para + 1;
    }

    const float lineHeight = pixels * 1.15f;
    float y = r.centre().y - lineHeight * static_cast<float>(lines_.size()) * 0.5f + (lineHeight - pixels) * 0.5f;
    for (const Line& line : lines_) {
        float x = r.centre().x - line.width * 0.5f;
        if (std::strcmp(alignment, "left") == 0)
            x = r.min.x;
        else if (std::strcmp(alignment, "right") == 0)
            x = r.max.x - line.width;
        if (line.end > line.begin) dl.AddText(font, pixels, ImVec2(x, y), color, line.begin, line.end);
        y += lineHeight;
    }
}

float WidgetPainter::labelPixels(const char* s, const Rect& r, float maxPixels, float heightShare) const {
    // As large as the control allows, shrunk until one line fits across it.
    float pixels = std::min(r.size().y * heightShare, maxPixels);
    ImFont* font = fontFor(pixels);
    const float width = font->CalcTextSizeA(pixels, FLT_MAX, 0, s).x;
    if (width > r.size().x * 0.9f && width > 0) pixels = std::max(pixels * r.size().x * 0.9f / width, 8.0f);
    return pixels;
}

void WidgetPainter::label(ImDrawList& dl, const char* s, const Rect& r, unsigned color, float maxPixels,
                          float heightShare) {
    if (!s || !*s) return;
    text(dl, s, r, labelPixels(s, r, maxPixels, heightShare), color, "center");
}

// Raised: the face stands on a darker lip along its bottom edge. Pressed: the face sinks onto
// the lip (so everything on it moves down), darker, with a shadow under its top edge. Flat:
// no lip and no shadow. Returns the part of the face the icon and the label go on.
Rect WidgetPainter::buttonFace(ImDrawList& dl, const Rect& r, const rs::Color& c, Look look, float rounding,
                               float scale, unsigned frame, float frameWidth) {
    const float lip = lipOf(r, scale);
    Rect face = r;
    switch (look) {
        case Look::Raised:
            dl.AddRectFilled(im(r.min), im(r.max), toU32(shade(c, 0.6f)), rounding);
            face.max.y -= lip;
            dl.AddRectFilled(im(face.min), im(face.max), toU32(c), rounding);
            break;
        case Look::Pressed: {
            face.min.y += lip;
            const rs::Color sunk = shade(c, 0.7f);
            dl.AddRectFilled(im(face.min), im(face.max), toU32(sunk), rounding);
            dl.AddRectFilled(im(face.min), ImVec2(face.max.x, face.min.y + std::max(lip * 1.6f, rounding * 0.6f)),
                             toU32(rs::Color{0, 0, 0, 0.28f * c.a}), rounding, ImDrawFlags_RoundCornersTop);
            break;
        }
        case Look::Flat:
            dl.AddRectFilled(im(r.min), im(r.max), toU32(c), rounding);
            break;
    }
    dl.AddRect(im(look == Look::Pressed ? face.min : r.min), im(r.max), frame, rounding, 0, frameWidth);
    return face;
}

// An icon with the label beside it or under it, whichever lets the label be larger; an icon
// alone sits in the middle, a label alone fills the face.
void WidgetPainter::iconAndLabel(ImDrawList& dl, const Rect& r, const std::string& icon, const std::string& caption,
                                 unsigned ink, unsigned face, float maxPixels) {
    const glm::vec2 size = r.size();
    if (icon.empty()) {
        label(dl, caption.c_str(), r, ink, maxPixels);
        return;
    }
    if (caption.empty()) {
        drawIcon(dl, icon, r.centre(), std::min(size.x, size.y) * 0.68f, ink, face);
        return;
    }
    const float side = size.y * 0.62f, pad = (size.y - side) * 0.45f;
    const Rect besideText{glm::vec2(r.min.x + pad + side + pad * 0.6f, r.min.y),
                          glm::vec2(r.max.x - pad * 0.8f, r.max.y)};
    const float underIcon = std::min(size.x * 0.62f, size.y * 0.56f);
    const Rect underText{glm::vec2(r.min.x + size.x * 0.04f, r.min.y + size.y * 0.63f),
                         glm::vec2(r.max.x - size.x * 0.04f, r.max.y - size.y * 0.04f)};
    const float beside = labelPixels(caption.c_str(), besideText, maxPixels, 0.45f);
    const float under = labelPixels(caption.c_str(), underText, maxPixels, 0.85f);
    if (std::max(beside, under) < kLegiblePixels) {
        // A small face (a phone's screen): the icon over its words left them too small to
        // read, so the words take the lower half and the icon the upper.
        const Rect lowerHalf{glm::vec2(r.min.x + size.x * 0.04f, r.min.y + size.y * 0.49f),
                             glm::vec2(r.max.x - size.x * 0.04f, r.max.y - size.y * 0.02f)};
        const float larger = labelPixels(caption.c_str(), lowerHalf, maxPixels, 0.9f);
        if (larger > std::max(beside, under)) {
            const float smallIcon = std::min(size.x * 0.62f, size.y * 0.44f);
            drawIcon(dl, icon, glm::vec2(r.centre().x, r.min.y + size.y * 0.26f), smallIcon, ink, face);
            text(dl, caption.c_str(), lowerHalf, larger, ink, "center");
            return;
        }
    }
    if (beside >= under) {
        // Icon and label side by side, the pair in the middle of a wide face.
        // On a tall face the icon stays in proportion to its label.
        const float iconSide = std::min(side, beside * 1.5f);
        const float gap = pad * 0.6f;
        const float width = fontFor(beside)->CalcTextSizeA(beside, FLT_MAX, 0, caption.c_str()).x;
        const float left = std::max(r.min.x + pad, r.centre().x - (iconSide + gap + width) * 0.5f);
        drawIcon(dl, icon, glm::vec2(left + iconSide * 0.5f, r.centre().y), iconSide, ink, face);
        const float textLeft = left + iconSide + gap;
        text(dl, caption.c_str(), Rect{glm::vec2(textLeft, r.min.y), glm::vec2(std::max(textLeft + width, besideText.max.x), r.max.y)},
             beside, ink, "left");
    } else {
        drawIcon(dl, icon, glm::vec2(r.centre().x, r.min.y + size.y * 0.34f), underIcon, ink, face);
        text(dl, caption.c_str(), underText, under, ink, "center");
    }
}

void WidgetPainter::solidAreas(const FrameView& frame, const ScreenLayout& screen, std::vector<Rect>& out) const {
    out.clear();
    const float s = screen.scale();
    const glm::vec2 window(screen.width, screen.height);
    // Clear of the soft rim ImGui gives a shape's edge, and of whatever an edge pass reads
    // next to its pixels.
    constexpr float kClear = 3;
    const auto keep = [&](const Rect& r, float inset, float top) {
        const Rect in{glm::max(r.min + glm::vec2(inset, inset + top), glm::vec2(0)),
                      glm::min(r.max - glm::vec2(inset), window)};
        if (in.max.x > in.min.x && in.max.y > in.min.y) out.push_back(Rect{in.min / window, in.max / window});
    };
    for (std::size_t i = frame.backdrops; i < frame.widgets.size(); ++i) {
        const rs::Widget* w = frame.widgets[i];
        const Rect r = screen.rectOf(*w);
        // A rounded face covers its rectangle but for the corners, which reach in by
        // 1 - 1/sqrt(2) of the rounding; pressed, it sinks by its lip and leaves the top strip.
        const float faceInset = roundingOf(r, s) * 0.3f + kClear;
        if (auto* b = dynamic_cast<const rs::Button*>(w)) {
            if (b->color.a >= 1) keep(r, faceInset, lipOf(r, s));
        } else if (auto* h = dynamic_cast<const rs::HoldButton*>(w)) {
            if (h->color.a >= 1) keep(r, faceInset, lipOf(r, s));
        } else if (auto* img = dynamic_cast<const rs::Image*>(w)) {
            if (img->color.a >= 1 && !LoadingBars::isLoadingBar(*img)) keep(r, kClear, 0);
        }
    }
}

void WidgetPainter::draw(const FrameView& frame, const ScreenLayout& screen, const WidgetInput& input,
                         LoadingBars& bars, double gameTime, bool loadPending) {
    ImDrawList& dl = *ImGui::GetBackgroundDrawList();
    const float s = screen.scale();
    panels_.clear();
    display_ = glm::vec2(screen.width, screen.height);

    for (std::size_t i = frame.backdrops; i < frame.widgets.size(); ++i) {
        const rs::Widget* w = frame.widgets[i];
        const Rect r = screen.rectOf(*w);
        const float rounding = roundingOf(r, s);

        if (auto* t = dynamic_cast<const rs::Text*>(w)) {
            text(dl, t->text.c_str(), r, legiblePixels(static_cast<float>(t->fontSize), s), toU32(t->color),
                 t->alignment.c_str());

        } else if (auto* b = dynamic_cast<const rs::Button*>(w)) {
            const Look look = !b->interactable ? Look::Flat : input.pressed(*b) ? Look::Pressed : Look::Raised;
            const rs::Color c = b->interactable ? b->color : greyed(b->color);
            const Rect face = buttonFace(dl, r, c, look, rounding, s, toU32(shade(c, 0.55f)), std::max(1.0f, 2.5f * s));
            const rs::Color top = look == Look::Pressed ? shade(c, 0.7f) : c;
            const std::string& caption = captionOf(b->label, b->sprite);
            if (b->lockMark && !b->interactable) {
                // The caption moves to the top third; the padlock takes the rest. On a small
                // face (a phone's screen) that left the caption too small to read: there it
                // takes the top half.
                float share = 0.36f, height = 0.6f;
                if (labelPixels(caption.c_str(), Rect{face.min, glm::vec2(face.max.x, face.min.y + face.size().y * share)},
                                28 * s, height) < kLegiblePixels)
                    share = 0.5f, height = 0.85f;
                const float split = face.min.y + face.size().y * share;
                label(dl, caption.c_str(), Rect{face.min, glm::vec2(face.max.x, split)},
                      toU32(writingOn(top, 0.75f)), 28 * s, height);
                const Rect below{glm::vec2(face.min.x, split), face.max};
                drawIcon(dl, "lock", below.centre(), std::min(below.size().x, below.size().y) * 0.9f,
                         toU32(writingOn(top, 0.85f)), toU32(top));
            } else {
                iconAndLabel(dl, face, iconOf(b->icon, b->sprite), caption,
                             toU32(writingOn(top, b->interactable ? 1.0f : 0.55f)), toU32(top), 34 * s);
            }

        } else if (auto* h = dynamic_cast<const rs::HoldButton*>(w)) {
            const bool held = h->held() || input.pressed(*h);
            const rs::Color& c = h->color;
            const Rect face = buttonFace(dl, r, c, held ? Look::Pressed : Look::Raised, rounding, s,
                                         toU32(held ? rs::Color{1, 0.85f, 0.2f, 1} : shade(c, 0.55f)),
                                         std::max(1.0f, (held ? 5.0f : 2.5f) * s));
            const rs::Color top = held ? shade(c, 0.7f) : c;
            iconAndLabel(dl, face, iconOf(h->icon, h->sprite), captionOf(h->label, h->sprite), toU32(writingOn(top)),
                         toU32(top), 34 * s);

        } else if (auto* img = dynamic_cast<const rs::Image*>(w)) {
            if (LoadingBars::isLoadingBar(*img)) {
                const float f = bars.fill(*img, gameTime, loadPending);
                dl.AddRectFilled(im(r.min), im(r.max), toU32(shade(img->color, 0.3f)), rounding);
                if (f > 0)
                    dl.AddRectFilled(im(r.min), ImVec2(r.min.x + r.size().x * f, r.max.y), toU32(img->color), rounding);
                continue;
            }
            panel(dl, r, toU32(img->color));
            if (const std::string& icon = iconOf(img->icon, img->sprite); !icon.empty())
                drawIcon(dl, icon, r.centre(), std::min(r.size().x, r.size().y) * 0.8f,
                         toU32(writingOn(img->color, 0.9f * img->color.a)), toU32(img->color));
            else if (!img->sprite.name.empty())
                text(dl, img->sprite.name.c_str(), r, std::min(16 * s, r.size().y * 0.4f),
                     toU32(writingOn(img->color, 0.8f * img->color.a)), "center");

        } else if (auto* sl = dynamic_cast<const rs::Slider*>(w)) {
            const bool across = r.size().x >= r.size().y;
            const float thick = std::min(r.size().x, r.size().y);
            if (LoadingBars::isLoadingBar(*sl)) {
                const float f = bars.fill(*sl, gameTime, loadPending);
                dl.AddRectFilled(im(r.min), im(r.max), toU32(shade(sl->color, 0.3f)), rounding);
                const glm::vec2 fillMax = across ? glm::vec2(r.min.x + r.size().x * f, r.max.y) : r.max;
                const glm::vec2 fillMin = across ? r.min : glm::vec2(r.min.x, r.max.y - r.size().y * f);
                if (f > 0) dl.AddRectFilled(im(fillMin), im(fillMax), toU32(sl->color), rounding);
                continue;
            }
            const rs::Color c = sl->interactable ? sl->color : greyed(sl->color);
            const float f = unitFraction(sl->value, sl->minValue, sl->maxValue);
            // A track a third as thick as the slider, its filled part, and a round handle.
            const glm::vec2 c0 = r.centre();
            const glm::vec2 half =
                across ? glm::vec2(r.size().x * 0.5f, thick * 0.17f) : glm::vec2(thick * 0.17f, r.size().y * 0.5f);
            const Rect track{c0 - half, c0 + half};
            dl.AddRectFilled(im(track.min), im(track.max), toU32(rs::Color{0.12f, 0.12f, 0.15f, 0.75f * c.a}),
                             thick * 0.17f);
            const glm::vec2 knob = across ? glm::vec2(track.min.x + track.size().x * f, c0.y)
                                          : glm::vec2(c0.x, track.max.y - track.size().y * f);
            const Rect filled = across ? Rect{track.min, glm::vec2(knob.x, track.max.y)}
                                       : Rect{glm::vec2(track.min.x, knob.y), track.max};
            dl.AddRectFilled(im(filled.min), im(filled.max), toU32(c), thick * 0.17f);
            const float knobRadius = thick * 0.45f;
            dl.AddCircleFilled(im(knob), knobRadius,
                               toU32(input.pressed(*sl) ? shade(c, 0.8f) : rs::Color{0.96f, 0.96f, 0.96f, c.a}));
            dl.AddCircle(im(knob), knobRadius, toU32(shade(c, 0.6f)), 0, std::max(1.0f, 3 * s));

        } else if (auto* sw = dynamic_cast<const rs::SteeringWheel*>(w)) {
            // A rim with a yellow mark at its top, three spokes and a hub, all turned as far as
            // the vehicle is steered (clockwise to the right); a held wheel's rim lights up.
            const glm::vec2 c0 = r.centre();
            const float radius = std::min(r.size().x, r.size().y) * 0.5f;
            const float rim = std::max(2.0f, radius * 0.16f);
            const bool held = sw->held() || input.pressed(*sw);
            const rs::Color& c = sw->color;
            const float turn = glm::radians(sw->shownTurn());
            const auto at = [&](float degreesFromTop, float share) {
                const float a = glm::radians(degreesFromTop - 90) + turn;
                return c0 + glm::vec2(std::cos(a), std::sin(a)) * radius * share;
            };
            rs::Color disc = shade(c, 0.35f);
            disc.a *= 0.45f;
            dl.AddCircleFilled(im(c0), radius, toU32(disc), 48);
            const ImU32 dark = toU32(rs::Color{0.14f, 0.14f, 0.17f, c.a});
            for (float spoke : {90.0f, 180.0f, 270.0f})
                dl.AddLine(im(at(spoke, 0.2f)), im(at(spoke, 0.9f)), dark, rim * 0.9f);
            dl.AddCircle(im(c0), radius - rim * 0.5f, toU32(held ? rs::Color{1, 0.85f, 0.2f, c.a} : c), 48, rim);
            dl.AddCircle(im(c0), radius - rim * 0.5f, dark, 48, std::max(1.0f, rim * 0.18f));
            dl.AddLine(im(at(0, 1 - rim / radius)), im(at(0, 1.0f)), toU32(rs::Color{0.9f, 0.25f, 0.1f, c.a}), rim * 1.1f);
            dl.AddCircleFilled(im(c0), radius * 0.24f, toU32(c), 32);

        } else if (auto* j = dynamic_cast<const rs::Joystick*>(w)) {
            const glm::vec2 c0 = r.centre();
            const float radius = std::min(r.size().x, r.size().y) * 0.5f;
            glm::vec2 v(0);
            if (input.pressed(*j))
                if (auto stick = input.stick(j->stick != "right")) v = *stick;
            rs::Color base = j->color;
            base.a *= 0.35f;
            dl.AddCircleFilled(im(c0), radius, toU32(base), 48);
            dl.AddCircle(im(c0), radius, toU32(rs::Color{j->color.r, j->color.g, j->color.b, 0.85f * j->color.a}), 48,
                         std::max(1.0f, 3 * s));
            const glm::vec2 knob = c0 + glm::vec2(v.x, -v.y) * radius * 0.6f;
            dl.AddCircleFilled(im(knob), radius * 0.4f, toU32(j->color), 32);
        }
    }
    // The game controller's focus: a bright frame just outside the widget.
    if (focus_ && std::find(frame.widgets.begin(), frame.widgets.end(), focus_) != frame.widgets.end()) {
        const Rect r = screen.rectOf(*focus_);
        const float pad = 5 * s;
        dl.AddRect(ImVec2(r.min.x - pad, r.min.y - pad), ImVec2(r.max.x + pad, r.max.y + pad),
                   toU32(rs::Color{1, 0.85f, 0.2f, 1}), 14 * s, 0, std::max(2.0f, 4 * s));
    }
    bars.endFrame();
}

}  // namespace railsite::desktop

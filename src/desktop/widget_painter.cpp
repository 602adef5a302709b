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

namespace railsite::desktop {

namespace {

// Text for labels and buttons. DejaVu ships with nearly every Linux desktop; without it the
// labels fall back to ImGui's own small font, scaled.
const char* kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
constexpr float kSmallFontPixels = 24;
constexpr float kLargeFontPixels = 64;

ImVec2 im(glm::vec2 v) { return ImVec2(v.x, v.y); }

ImU32 toU32(const rs::Color& c) {
    auto byte = [](float v) { return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return IM_COL32(byte(c.r), byte(c.g), byte(c.b), byte(c.a));
}

rs::Color shade(const rs::Color& c, float k) { return rs::Color{c.r * k, c.g * k, c.b * k, c.a}; }

float luminance(const rs::Color& c) { return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b; }

// A control that cannot be used now: washed out towards grey and half see-through.
// A control that cannot be used: grey, and as solid as the control itself (a see-through
// face let the scene show through and read as a rendering fault, not as "not now").
rs::Color greyed(const rs::Color& c) {
    const float l = luminance(c) * 0.45f + 0.22f;
    return rs::Color{l + (c.r - l) * 0.15f, l + (c.g - l) * 0.15f, l + (c.b - l) * 0.15f, c.a};
}

// A padlock in the box `r`: a rounded body with a shackle arching over it and a keyhole.
void padlock(ImDrawList& dl, const Rect& r, unsigned color, unsigned keyhole) {
    const float size = std::min(r.size().x, r.size().y);
    const ImVec2 c(r.centre().x, r.centre().y);
    const float w = size * 0.62f, h = size * 0.46f;
    const ImVec2 bodyMin(c.x - w * 0.5f, c.y - h * 0.15f), bodyMax(c.x + w * 0.5f, c.y + h * 0.85f);
    const float arch = w * 0.32f;
    dl.PathArcTo(ImVec2(c.x, bodyMin.y), arch, 3.14159265f, 2 * 3.14159265f, 16);
    dl.PathStroke(color, 0, std::max(2.0f, size * 0.11f));
    dl.AddRectFilled(bodyMin, bodyMax, color, size * 0.08f);
    dl.AddCircleFilled(ImVec2(c.x, bodyMin.y + h * 0.4f), size * 0.07f, keyhole);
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

float unitFraction(float value, float lo, float hi) {
    if (hi == lo) return 0;
    return std::clamp((value - lo) / (hi - lo), 0.0f, 1.0f);
}

}  // namespace

WidgetPainter::WidgetPainter() {
    ImGuiIO& io = ImGui::GetIO();
    std::error_code ec;
    if (std::filesystem::exists(kFontFile, ec)) {
        ImFontConfig config;
        config.OversampleH = 2;
        small_ = io.Fonts->AddFontFromFileTTF(kFontFile, kSmallFontPixels, &config);
        config.OversampleH = 1;
        large_ = io.Fonts->AddFontFromFileTTF(kFontFile, kLargeFontPixels, &config);
    }
    if (!small_ || !large_) {
        small_ = large_ = io.Fonts->AddFontDefault();
    }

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
    panels_.push_back(Panel{r, color});
    dl.AddCallback(&WidgetPainter::drawPanel, reinterpret_cast<void*>(panels_.size() - 1));
    dl.AddCallback(ImDrawCallback_ResetRenderState, nullptr);
}

void WidgetPainter::drawPanel(const ImDrawList*, const ImDrawCmd* cmd) {
    if (!current) return;
    const WidgetPainter& p = *current;
    const Panel& panel = p.panels_[reinterpret_cast<std::uintptr_t>(cmd->UserCallbackData)];
    const ImVec4 c = ImGui::ColorConvertU32ToFloat4(panel.color);
    if (c.w >= 1.0f) {
        // An opaque panel is a clear of its rectangle, the fastest fill there is.
        const ImDrawData* data = ImGui::GetDrawData();
        const glm::vec2 scale(data->FramebufferScale.x, data->FramebufferScale.y);
        const glm::vec2 lo = glm::max(panel.rect.min, glm::vec2(0)) * scale;
        const glm::vec2 hi = glm::min(panel.rect.max, p.display_) * scale;
        if (hi.x <= lo.x || hi.y <= lo.y) return;
        const float framebufferHeight = p.display_.y * scale.y;
        glEnable(GL_SCISSOR_TEST);
        glScissor(static_cast<GLint>(lo.x), static_cast<GLint>(framebufferHeight - hi.y),
                  static_cast<GLsizei>(hi.x - lo.x), static_cast<GLsizei>(hi.y - lo.y));
        glClearColor(c.x, c.y, c.z, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        return;
    }
    // Window pixels (y down) to clip space (y up); ImGui's blending is still on.
    const glm::vec2 lo = panel.rect.min / p.display_ * 2.0f - 1.0f, hi = panel.rect.max / p.display_ * 2.0f - 1.0f;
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

void WidgetPainter::label(ImDrawList& dl, const char* s, const Rect& r, unsigned color, float maxPixels) {
    if (!s || !*s) return;
    // As large as the control allows, shrunk until one line fits across it.
    float pixels = std::min(r.size().y * 0.45f, maxPixels);
    ImFont* font = fontFor(pixels);
    const float width = font->CalcTextSizeA(pixels, FLT_MAX, 0, s).x;
    if (width > r.size().x * 0.9f && width > 0) pixels = std::max(pixels * r.size().x * 0.9f / width, 8.0f);
    text(dl, s, r, pixels, color, "center");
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
        const float rounding = std::min(std::min(r.size().x, r.size().y) * 0.25f, 14 * s);

        if (auto* t = dynamic_cast<const rs::Text*>(w)) {
            text(dl, t->text.c_str(), r, static_cast<float>(t->fontSize) * s, toU32(t->color), t->alignment.c_str());

        } else if (auto* b = dynamic_cast<const rs::Button*>(w)) {
            rs::Color c = b->interactable ? (input.pressed(*b) ? shade(b->color, 0.78f) : b->color) : greyed(b->color);
            dl.AddRectFilled(im(r.min), im(r.max), toU32(c), rounding);
            dl.AddRect(im(r.min), im(r.max), toU32(shade(c, 0.55f)), rounding, 0, std::max(1.0f, 2.5f * s));
            const std::string& caption = b->label.empty() ? b->sprite.name : b->label;
            if (b->lockMark && !b->interactable) {
                // The caption moves to the top third; the padlock takes the rest.
                const float split = r.min.y + r.size().y * 0.36f;
                label(dl, caption.c_str(), Rect{r.min, glm::vec2(r.max.x, split)},
                      toU32(writingOn(c, 0.75f)), 28 * s);
                const rs::Color ink = writingOn(c, 0.85f);
                padlock(dl, Rect{glm::vec2(r.min.x, split), r.max}, toU32(ink), toU32(c));
            } else {
                label(dl, caption.c_str(), r, toU32(writingOn(c, b->interactable ? 1.0f : 0.6f)), 34 * s);
            }

        } else if (auto* h = dynamic_cast<const rs::HoldButton*>(w)) {
            const bool held = h->held() || input.pressed(*h);
            rs::Color c = held ? shade(h->color, 0.72f) : h->color;
            dl.AddRectFilled(im(r.min), im(r.max), toU32(c), rounding);
            dl.AddRect(im(r.min), im(r.max), toU32(held ? rs::Color{1, 0.85f, 0.2f, 1} : shade(c, 0.55f)), rounding, 0,
                       std::max(1.0f, (held ? 5.0f : 2.5f) * s));
            const std::string& caption = h->label.empty() ? h->sprite.name : h->label;
            label(dl, caption.c_str(), r, toU32(writingOn(c)), 34 * s);

        } else if (auto* img = dynamic_cast<const rs::Image*>(w)) {
            if (LoadingBars::isLoadingBar(*img)) {
                const float f = bars.fill(*img, gameTime, loadPending);
                dl.AddRectFilled(im(r.min), im(r.max), toU32(shade(img->color, 0.3f)), rounding);
                if (f > 0)
                    dl.AddRectFilled(im(r.min), ImVec2(r.min.x + r.size().x * f, r.max.y), toU32(img->color), rounding);
                continue;
            }
            panel(dl, r, toU32(img->color));
            if (!img->sprite.name.empty())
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

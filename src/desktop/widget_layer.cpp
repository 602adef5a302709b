// The widgets' kept picture: drawn into a texture of its own with ImGui's blending, which
// leaves it premultiplied (colour times coverage, and the coverage in alpha), then laid over
// the window with "one, one minus alpha": the same picture as drawing the widgets over the
// view directly, to within a step of 255 in see-through edges.
#include "desktop/widget_layer.hpp"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "desktop/gl_program.hpp"
#include "desktop/queued_frames.hpp"
#include "desktop/renderer.hpp"

namespace railsite::desktop {

namespace {

const char* kLayVertex = R"(#version 300 es
layout(location = 0) in vec4 aCorner;  // clip space, and the place in the picture
out vec2 vPlace;
void main() {
    vPlace = aCorner.zw;
    gl_Position = vec4(aCorner.xy, 0.0, 1.0);
}
)";

// Full precision: a software renderer asked for less converts to 16 bits and back per step.
const char* kLayFragment = R"(#version 300 es
precision highp float;
uniform highp sampler2D uPicture;  // nearest texels
in vec2 vPlace;
out vec4 fragColor;
void main() {
    fragColor = texture(uPicture, vPlace);
}
)";

bool near(const PixelBox& a, const PixelBox& b, int gap) {
    return a.x0 <= b.x1 + gap && b.x0 <= a.x1 + gap && a.y0 <= b.y1 + gap && b.y0 <= a.y1 + gap;
}

PixelBox around(const PixelBox& a, const PixelBox& b) {
    return PixelBox{std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

bool empty(const PixelBox& b) { return b.x1 <= b.x0 || b.y1 <= b.y0; }

template <typename T>
void append(std::vector<std::uint8_t>& out, const T& value) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(&value);
    out.insert(out.end(), p, p + sizeof(T));
}

void appendBytes(std::vector<std::uint8_t>& out, const void* data, std::size_t bytes) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    out.insert(out.end(), p, p + bytes);
}

}  // namespace

void joinBoxes(std::vector<PixelBox>& shapes, int gap, std::vector<PixelBox>& out) {
    out.clear();
    for (PixelBox b : shapes) {
        if (empty(b)) continue;
        // Every box kept so far lies more than `gap` from every other; one near the new box is
        // taken into it, which may bring it near another.
        for (std::size_t i = 0; i < out.size();) {
            if (near(out[i], b, gap)) {
                b = around(b, out[i]);
                out[i] = out.back();
                out.pop_back();
                i = 0;
            } else {
                ++i;
            }
        }
        out.push_back(b);
    }
}

WidgetLayer::WidgetLayer(Render render, QueuedFrames* queued) : render_(render), queuedFrames_(queued) {
    program_ = buildProgram("the widget picture shader", kLayVertex, kLayFragment);
    pictureUniform_ = glGetUniformLocation(program_, "uPicture");
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vertices_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vertices_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 4 * sizeof(float), nullptr);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

WidgetLayer::~WidgetLayer() {
    forget();
    glDeleteBuffers(1, &vertices_);
    glDeleteVertexArrays(1, &vao_);
    glDeleteProgram(program_);
}

void WidgetLayer::drop() {
    kept_ = false;
    previous_.clear();
}

void WidgetLayer::forget() {
    drop();
    glDeleteFramebuffers(1, &fbo_);
    glDeleteTextures(1, &texture_);
    fbo_ = texture_ = 0;
    width_ = height_ = 0;
}

// Everything the picture is made from, as bytes: the window's size, every vertex, index and
// command of the draw lists (callbacks by their address and data) and the callbacks' fills.
void WidgetLayer::sign(const ImDrawData& data, std::span<const PanelFill> fills, int width, int height) {
    signature_.clear();
    append(signature_, width);
    append(signature_, height);
    append(signature_, data.DisplayPos);
    append(signature_, data.DisplaySize);
    append(signature_, data.FramebufferScale);
    for (int n = 0; n < data.CmdListsCount; ++n) {
        const ImDrawList& list = *data.CmdLists[n];
        append(signature_, list.VtxBuffer.Size);
        appendBytes(signature_, list.VtxBuffer.Data, static_cast<std::size_t>(list.VtxBuffer.Size) * sizeof(ImDrawVert));
        append(signature_, list.IdxBuffer.Size);
        appendBytes(signature_, list.IdxBuffer.Data, static_cast<std::size_t>(list.IdxBuffer.Size) * sizeof(ImDrawIdx));
        append(signature_, list.CmdBuffer.Size);
        for (const ImDrawCmd& cmd : list.CmdBuffer) {
            append(signature_, cmd.ClipRect);
            append(signature_, cmd.TextureId);
            append(signature_, cmd.VtxOffset);
            append(signature_, cmd.IdxOffset);
            append(signature_, cmd.ElemCount);
            append(signature_, reinterpret_cast<std::uintptr_t>(cmd.UserCallback));
            append(signature_, reinterpret_cast<std::uintptr_t>(cmd.UserCallbackData));
        }
    }
    append(signature_, fills.size());
    for (const PanelFill& f : fills) {
        append(signature_, f.rect.min);
        append(signature_, f.rect.max);
        append(signature_, f.color);
    }
}

// The boxes of window pixels the widgets cover: the box around each triangle, cut to its
// command's clip rectangle; consecutive triangles near each other (the parts of one button,
// the letters of a word) are gathered as they come, then boxes near each other are joined.
// A callback covers its fill's rectangle, or, with no fill of its own, its clip rectangle.
void WidgetLayer::findBoxes(const ImDrawData& data, std::span<const PanelFill> fills, int width, int height) {
    constexpr int kGap = 6;
    shapes_.clear();
    const ImVec2 scale = data.FramebufferScale, offset = data.DisplayPos;
    const auto toPixels = [&](float x0, float y0, float x1, float y1) {
        // Display points (y down) to framebuffer pixels (y up), rounded outwards.
        PixelBox b{static_cast<int>(std::floor((x0 - offset.x) * scale.x)),
                   static_cast<int>(std::floor(static_cast<float>(height) - (y1 - offset.y) * scale.y)),
                   static_cast<int>(std::ceil((x1 - offset.x) * scale.x)),
                   static_cast<int>(std::ceil(static_cast<float>(height) - (y0 - offset.y) * scale.y))};
        b.x0 = std::max(b.x0, 0);
        b.y0 = std::max(b.y0, 0);
        b.x1 = std::min(b.x1, width);
        b.y1 = std::min(b.y1, height);
        return b;
    };
    PixelBox running{};
    bool any = false;
    const auto add = [&](const PixelBox& b) {
        if (empty(b)) return;
        if (any && near(running, b, kGap)) {
            running = around(running, b);
            return;
        }
        if (any) shapes_.push_back(running);
        running = b;
        any = true;
    };
    for (int n = 0; n < data.CmdListsCount; ++n) {
        const ImDrawList& list = *data.CmdLists[n];
        for (const ImDrawCmd& cmd : list.CmdBuffer) {
            const ImVec4& clip = cmd.ClipRect;
            if (cmd.UserCallback) {
                if (cmd.UserCallback == ImDrawCallback_ResetRenderState) continue;
                const auto index = reinterpret_cast<std::uintptr_t>(cmd.UserCallbackData);
                if (index < fills.size()) {
                    const Rect& r = fills[index].rect;
                    add(toPixels(std::max(r.min.x, clip.x), std::max(r.min.y, clip.y), std::min(r.max.x, clip.z),
                                 std::min(r.max.y, clip.w)));
                } else {
                    add(toPixels(clip.x, clip.y, clip.z, clip.w));
                }
                continue;
            }
            for (unsigned i = 0; i + 2 < cmd.ElemCount; i += 3) {
                float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
                for (unsigned c = 0; c < 3; ++c) {
                    const ImDrawVert& v = list.VtxBuffer[static_cast<int>(cmd.VtxOffset + list.IdxBuffer[static_cast<int>(cmd.IdxOffset + i + c)])];
                    x0 = std::min(x0, v.pos.x);
                    y0 = std::min(y0, v.pos.y);
                    x1 = std::max(x1, v.pos.x);
                    y1 = std::max(y1, v.pos.y);
                }
                add(toPixels(std::max(x0, clip.x), std::max(y0, clip.y), std::min(x1, clip.z), std::min(y1, clip.w)));
            }
        }
    }
    if (any) shapes_.push_back(running);
    joinBoxes(shapes_, kGap, boxes_);
}

void WidgetLayer::makeTarget(int width, int height, int windowWidth, int windowHeight) {
    // A texture that fits is kept, however much larger: one made for each box would be held
    // beside the last one a while on a driver that keeps a deleted texture's memory until the
    // frames it queued let go of it (Mesa's software renderer). One made is a step of 64
    // pixels larger than asked for, within the window, and covers the last one's size too,
    // so boxes that change a little, or come back, fit it.
    if (fbo_ && width <= width_ && height <= height_) return;
    const auto grown = [](int asked, int had, int window) {
        constexpr int kStep = 64;
        return std::max(asked, std::min(std::max((asked + kStep - 1) / kStep * kStep, had), window));
    };
    width = grown(width, width_, windowWidth);
    height = grown(height, height_, windowHeight);
    // The old picture first, so that the two are never held at once (the frames drawing from
    // it finished, and the driver let go of it).
    if (fbo_) {
        glDeleteFramebuffers(1, &fbo_);
        glDeleteTextures(1, &texture_);
        fbo_ = texture_ = 0;
        width_ = height_ = 0;
        if (queuedFrames_) {
            glFinish();
            queuedFrames_->letGoOfDeleted();
        }
    }
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, width, height);
    setSampling(GL_NEAREST, GL_NEAREST, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(1, &fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
    const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!ok) throw GraphicsError("the driver cannot draw the widgets into a picture");
    width_ = width;
    height_ = height;
}

void WidgetLayer::lay(int width, int height) {
    if (boxes_.empty()) return;
    corners_.clear();
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    const float tw = static_cast<float>(width_), th = static_cast<float>(height_);
    for (const PixelBox& b : boxes_) {
        // Window pixels to clip space, and to the picture, whose corner lies at `picture_`.
        const float x[2] = {static_cast<float>(b.x0), static_cast<float>(b.x1)};
        const float y[2] = {static_cast<float>(b.y0), static_cast<float>(b.y1)};
        const int corner[6][2] = {{0, 0}, {1, 0}, {0, 1}, {0, 1}, {1, 0}, {1, 1}};
        for (const auto& c : corner) {
            corners_.push_back(x[c[0]] / w * 2 - 1);
            corners_.push_back(y[c[1]] / h * 2 - 1);
            corners_.push_back((x[c[0]] - static_cast<float>(picture_.x0)) / tw);
            corners_.push_back((y[c[1]] - static_cast<float>(picture_.y0)) / th);
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(program_);
    glUniform1i(pictureUniform_, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vertices_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(corners_.size() * sizeof(float)), corners_.data(),
                 GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(corners_.size() / 4));
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindVertexArray(0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glUseProgram(0);
    glDisable(GL_BLEND);
}

bool WidgetLayer::sameAsLast(const ImDrawData& data, std::span<const PanelFill> fills, int width, int height) {
    sign(data, fills, width, height);
    return signature_ == previous_;
}

void WidgetLayer::draw(ImDrawData& data, std::span<const PanelFill> fills, int width, int height) {
    sign(data, fills, width, height);
    const bool same = signature_ == previous_;
    std::swap(signature_, previous_);
    if (!same || (data.TotalVtxCount == 0 && fills.empty())) {
        // Changed since the last frame (or nothing to keep): straight into the window.
        kept_ = false;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        render_(&data);
        lastWay_ = Way::Drawn;
        return;
    }
    if (!kept_) {
        // The second frame alike: the picture is kept from now on, of the box around the
        // widgets only (ImGui draws that part of the display when told it is all there is).
        findBoxes(data, fills, width, height);
        picture_ = PixelBox{0, 0, width, height};
        const ImVec2 scale = data.FramebufferScale;
        if (!boxes_.empty()) {
            PixelBox all = boxes_.front();
            for (const PixelBox& b : boxes_)
                all = PixelBox{std::min(all.x0, b.x0), std::min(all.y0, b.y0), std::max(all.x1, b.x1), std::max(all.y1, b.y1)};
            // ImGui works out the framebuffer's size from the display's in points: the box is
            // used only where that comes back to its pixels exactly.
            const ImVec2 size((all.x1 - all.x0) / scale.x, (all.y1 - all.y0) / scale.y);
            if (static_cast<int>(size.x * scale.x) == all.x1 - all.x0 && static_cast<int>(size.y * scale.y) == all.y1 - all.y0)
                picture_ = all;
        }
        const ImVec2 displayPos = data.DisplayPos, displaySize = data.DisplaySize;
        makeTarget(picture_.x1 - picture_.x0, picture_.y1 - picture_.y0, width, height);
        if (picture_ != PixelBox{0, 0, width, height}) {
            data.DisplayPos = ImVec2(displayPos.x + picture_.x0 / scale.x, displayPos.y + (height - picture_.y1) / scale.y);
            data.DisplaySize = ImVec2((picture_.x1 - picture_.x0) / scale.x, (picture_.y1 - picture_.y0) / scale.y);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glDisable(GL_SCISSOR_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        render_(&data);
        data.DisplayPos = displayPos;
        data.DisplaySize = displaySize;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        kept_ = true;
        lay(width, height);
        lastWay_ = Way::KeptAndLaid;
        return;
    }
    lay(width, height);
    lastWay_ = Way::Laid;
}

}  // namespace railsite::desktop

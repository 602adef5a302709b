/*
 * Keeps the window's pixels in an offscreen colour buffer and blits them back on request. The
 * first keep, or one with a new size, builds the framebuffer and its renderbuffer, and later ones
 * only blit into them. Both copies leave framebuffer 0 bound and the scissor test off, so drawing
 * that needs scissoring must turn it on again.
 */
#include "desktop/window_copy.hpp"

#include "desktop/renderer.hpp"

namespace railsite::desktop {

WindowCopy::~WindowCopy() { forget(); }

// A nonzero fbo_ stands for both GL objects, so a second call does nothing.
void WindowCopy::forget() {
    if (!fbo_) return;
    glDeleteFramebuffers(1, &fbo_);
    glDeleteRenderbuffers(1, &colour_);
    fbo_ = colour_ = 0;
    width_ = height_ = 0;
    held_ = false;
}

void WindowCopy::keep(int width, int height) {
    if (!fbo_ || width != width_ || height != height_) {
        forget();
        glGenRenderbuffers(1, &colour_);
        glBindRenderbuffer(GL_RENDERBUFFER, colour_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        glGenFramebuffers(1, &fbo_);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
        // Checked before the size is stored, so a failed setup leaves the object empty and the
        // next keep tries again.
        const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (!ok) {
            forget();
            throw GraphicsError("the driver cannot keep a copy of the window");
        }
        width_ = width;
        height_ = height;
    }
    glDisable(GL_SCISSOR_TEST);  // a copy is cut by it
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo_);
    // Source and target rectangles are equal, so pixels map one to one.
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    held_ = true;
}

void WindowCopy::copyIntoWindow() const {
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

}  // namespace railsite::desktop

/*
 * Queues a run of tiny passes by clearing two one-pixel targets in turn; they are made on first
 * use, kept for later calls and deleted with the object, while their context is current.
 */
#include "desktop/queued_frames.hpp"

#include "desktop/gl.hpp"

namespace railsite::desktop {

QueuedFrames::~QueuedFrames() {
    // Zero means the targets were never made, so no GL is called.
    if (!fbo_[0]) return;
    glDeleteFramebuffers(2, fbo_);
    glDeleteTextures(2, texture_);
}

void QueuedFrames::letGoOfDeleted() {
    if (!software_) return;
    // Called between passes: what it changes of the drawing state is put back.
    GLint drawn = 0, read = 0;
    // Binding GL_FRAMEBUFFER below replaces both targets, so each is saved.
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawn);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
    const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    GLboolean mask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    if (!fbo_[0]) {
        GLint texture = 0;
        // Only this first call binds a texture.
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
        glGenTextures(2, texture_);
        glGenFramebuffers(2, fbo_);
        for (int i = 0; i < 2; ++i) {
            glBindTexture(GL_TEXTURE_2D, texture_[i]);
            glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, 1, 1);
            glBindFramebuffer(GL_FRAMEBUFFER, fbo_[i]);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_[i], 0);
        }
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture));
    }
    // Each change of target ends a pass and queues it.
    glDisable(GL_SCISSOR_TEST);
    // glClear obeys the colour mask as well as the scissor box.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    for (int i = 0; i < kPasses; ++i) {
        // Targets alternate 0, 1, 0, 1: binding the same one again would not change target.
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_[i % 2]);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    // Submits the passes without waiting for them to finish.
    glFlush();
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(drawn));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(read));
    if (scissor) glEnable(GL_SCISSOR_TEST);
    glColorMask(mask[0], mask[1], mask[2], mask[3]);
}

}  // namespace railsite::desktop

#include "desktop/queued_frames.hpp"

#include "desktop/gl.hpp"

namespace railsite::desktop {

QueuedFrames::~QueuedFrames() {
    if (!fbo_[0]) return;
    glDeleteFramebuffers(2, fbo_);
    glDeleteTextures(2, texture_);
}

void QueuedFrames::letGoOfDeleted() {
    if (!software_) return;
    if (!fbo_[0]) {
        glGenTextures(2, texture_);
        glGenFramebuffers(2, fbo_);
        for (int i = 0; i < 2; ++i) {
            glBindTexture(GL_TEXTURE_2D, texture_[i]);
            glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, 1, 1);
            glBindFramebuffer(GL_FRAMEBUFFER, fbo_[i]);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_[i], 0);
        }
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    // Each change of target ends a pass and queues it.
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    for (int i = 0; i < kPasses; ++i) {
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_[i % 2]);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glFlush();
}

}  // namespace railsite::desktop

// Letting the driver give back what was deleted queues passes of its own between the window's:
// the drawing state it leaves and the pixels of the target it leaves bound are the caller's.
#include "desktop/queued_frames.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "desktop/gl_window.hpp"

using railsite::desktop::QueuedFrames;
using rstest::GlWindow;

TEST(QueuedFrames, LettingGoOfDeletedStorageLeavesTheDrawingStateAndTheBoundTargetAsTheyWere) {
    // Comes before all else here because the GL calls need its context. Being declared first it is
    // also destroyed last, after both QueuedFrames.
    GlWindow w(false);
    ASSERT_NE(w.gl, nullptr) << SDL_GetError();
    GLuint texture = 0, fbo = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, 4, 4);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));

    struct Case {
        const char* name;
        bool software, ownTarget, readsWindow, scissor, redOnly;
    };
    const Case cases[] = {
        {"the window bound, nothing else set", true, false, false, false, false},
        {"a picture bound, scissored, red only", true, true, false, true, true},
        {"a picture drawn into, the window read", true, true, true, false, false},
        {"the window bound, scissored", true, false, false, true, false},
        {"a picture bound, on a driver that keeps nothing", false, true, false, false, true},
    };
    // One for a driver that queues frames and one for a driver that keeps nothing. They serve all
    // the cases in turn, so a case also runs after whatever the earlier calls left behind.
    QueuedFrames queued(true);
    QueuedFrames elsewhere(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const GLuint target = c.ownTarget ? fbo : 0;
        glBindFramebuffer(GL_FRAMEBUFFER, target);
        glViewport(0, 0, 4, 4);
        // glClear obeys both the scissor and the colour mask, so what the last case may have left
        // has to be undone before the target is filled.
        glDisable(GL_SCISSOR_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(0.2f, 0.4f, 0.6f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        // Set after the clear, so the whole target has the colour. The pixel read back at (3, 3)
        // lies outside this 2 by 2 corner: a pass that turned the scissor off and drew over the
        // target would show there.
        if (c.scissor) {
            glEnable(GL_SCISSOR_TEST);
            glScissor(0, 0, 2, 2);
        }
        glColorMask(GL_TRUE, static_cast<GLboolean>(!c.redOnly), static_cast<GLboolean>(!c.redOnly), GL_TRUE);
        glBindTexture(GL_TEXTURE_2D, texture);
        // GL_FRAMEBUFFER above bound the target for drawing and for reading. This changes the
        // reading side alone, so the two bindings differ and have to be put back separately.
        if (c.readsWindow) glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);

        (c.software ? queued : elsewhere).letGoOfDeleted();

        // -1 is no name GL gives out, so a query that failed to write its answer cannot pass for a
        // right one.
        GLint drawn = -1, read = -1, boundTexture = -1;
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawn);
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &boundTexture);
        EXPECT_EQ(drawn, static_cast<GLint>(target));
        EXPECT_EQ(read, static_cast<GLint>(c.readsWindow ? 0 : target));
        EXPECT_EQ(boundTexture, static_cast<GLint>(texture));
        EXPECT_EQ(glIsEnabled(GL_SCISSOR_TEST), static_cast<GLboolean>(c.scissor));
        std::array<GLboolean, 4> mask{};
        glGetBooleanv(GL_COLOR_WRITEMASK, mask.data());
        EXPECT_EQ(mask, (std::array<GLboolean, 4>{GL_TRUE, static_cast<GLboolean>(!c.redOnly),
                                                  static_cast<GLboolean>(!c.redOnly), GL_TRUE}));
        // glReadPixels reads from the read binding, which is the window in one of the cases, so
        // the target is bound again once the bindings have been checked.
        glBindFramebuffer(GL_FRAMEBUFFER, target);
        std::array<unsigned char, 4> pixel{};
        glReadPixels(3, 3, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
        // The clear colour in bytes: 0.2, 0.4 and 0.6 of 255 are 51, 102 and 153.
        EXPECT_EQ(pixel, (std::array<unsigned char, 4>{51, 102, 153, 255})) << "the bound target's pixels untouched";
        glDisable(GL_SCISSOR_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    }
    // The names are deleted while the window and its context still exist, since the window goes at
    // the end of the test.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fbo);
    glDeleteTextures(1, &texture);
}

// A copy of what the window showed, for frames that would draw exactly that again: copying
// it back costs a software renderer a third of the last passes it stands for (the edge pass
// over the window and the widgets laid over it). Needs a current GL context.
#pragma once

#include "desktop/gl.hpp"

namespace railsite::desktop {

class WindowCopy {
public:
    WindowCopy() = default;
    ~WindowCopy();
    WindowCopy(const WindowCopy&) = delete;
    WindowCopy& operator=(const WindowCopy&) = delete;

    /// Copies the window's framebuffer (0) of this size, as drawn so far this frame.
    void keep(int width, int height);
    /// Whether a copy of a window of this size is held.
    bool holds(int width, int height) const { return held_ && width == width_ && height == height_; }
    /// Whether a copy is held (of whatever size).
    bool held() const { return held_; }
    /// Copies what is held back into the window (which must be the size it holds).
    void copyIntoWindow() const;
    /// Hands the copy and its storage back (nothing to do when none is held).
    void forget();

private:
    bool held_ = false;
    GLuint fbo_ = 0, colour_ = 0;
    int width_ = 0, height_ = 0;
};

}  // namespace railsite::desktop

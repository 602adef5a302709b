// A small hidden window with an OpenGL ES 3.0 context, for tests that draw with GL directly.
#pragma once

#include <SDL.h>

#include <array>

#include "desktop/gl.hpp"
#include "desktop/graphics_driver.hpp"

namespace rstest {

struct GlWindow {
    static constexpr int kSize = 64;
    SDL_Window* window = nullptr;
    SDL_GLContext gl = nullptr;

    explicit GlWindow(bool depth = true) {
        if (SDL_Init(SDL_INIT_VIDEO) != 0) return;
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, depth ? 24 : 0);
        window = SDL_CreateWindow("test", 0, 0, kSize, kSize, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (window) gl = SDL_GL_CreateContext(window);
        if (gl) SDL_GL_MakeCurrent(window, gl);
        // As the game does: the driver stays loaded, so the leak checker sees what it holds.
        if (gl) railsite::desktop::keepGraphicsDriverLoaded();
    }
    ~GlWindow() {
        if (gl) SDL_GL_DeleteContext(gl);
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
    }
    GlWindow(const GlWindow&) = delete;
    GlWindow& operator=(const GlWindow&) = delete;

    /// The window's pixel in the middle.
    std::array<unsigned char, 4> centre() const { return at(kSize / 2, kSize / 2); }
    /// The window's pixel x, y (from the bottom).
    std::array<unsigned char, 4> at(int x, int y) const {
        std::array<unsigned char, 4> rgba{};
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        return rgba;
    }
};

}  // namespace rstest

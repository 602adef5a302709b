// Dear ImGui's OpenGL3 renderer backend, built for an OpenGL ES 3 context with its GL calls
// going through libepoxy like the rest of the front end (on the web: WebGL 2 directly).
#ifdef __EMSCRIPTEN__
#define IMGUI_IMPL_OPENGL_ES3
#include "desktop/third_party/imgui_impl_opengl3.cpp"
#else
#include <epoxy/gl.h>

// epoxy/gl.h declares every ES 3 entry point already, so the system's GLES3 header stays out;
// it also names desktop-only state the backend would then query on an ES context.
#define __gles2_gl3_h_ 1
#undef GL_POLYGON_MODE
#undef GL_CLIP_ORIGIN
#define IMGUI_IMPL_OPENGL_ES3
#include "desktop/third_party/imgui_impl_opengl3.cpp"
#endif

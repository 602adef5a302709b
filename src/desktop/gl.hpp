// The OpenGL ES 3.0 API the window draws with: through libepoxy on the desktop, and the
// browser's WebGL 2 (which is OpenGL ES 3.0) through emscripten's own GLES3 header on the web.
#pragma once

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

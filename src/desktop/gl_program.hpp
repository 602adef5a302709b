// Building a GLSL ES 3.00 program from its two shaders, with the driver's log on failure.
#pragma once

#include "desktop/gl.hpp"

namespace railsite::desktop {

/// Compiles and links `vertex` and `fragment`; throws GraphicsError naming `what` (for
/// example "the mesh shader") with the driver's log when either step fails.
GLuint buildProgram(const char* what, const char* vertex, const char* fragment);

}  // namespace railsite::desktop

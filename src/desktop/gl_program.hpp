// Building a GLSL ES 3.00 program from its two shaders, with the driver's log on failure, and
// a folder of the driver's own binaries of the programs linked before.
#pragma once

#include <filesystem>
#include <functional>

#include "desktop/gl.hpp"

namespace railsite::desktop {

/// Compiles and links `vertex` and `fragment`; throws GraphicsError naming `what` (for
/// example "the mesh shader") with the driver's log when either step fails. With a program
/// folder kept (keepProgramsIn), a binary the driver wrote there for the same sources and the
/// same driver is loaded instead, and a program linked afresh is written there.
GLuint buildProgram(const char* what, const char* vertex, const char* fragment);

/// How the bound 2D texture is sampled: its filters and the wrap on both axes.
void setSampling(GLint minFilter, GLint magFilter, GLint wrap);

/// Keeps the driver's binaries of linked programs in `folder` (made when first needed) for
/// the current GL context's driver; an empty path keeps none. Compiling GLSL takes megabytes
/// that a software renderer holds until the context closes; a program loaded from its binary
/// takes none of them, so every start after the first holds less. A file that is damaged,
/// for other sources or another driver, or that the driver refuses, is linked again from
/// the sources and written afresh.
void keepProgramsIn(const std::filesystem::path& folder);

/// Where programs not in the folder are compiled: `enter` makes a GL context of their own
/// current (of the same driver; false when there is none to be had) and `leave` makes the
/// caller's current again. Compiling GLSL holds megabytes until the context that compiled
/// closes: compiled there and loaded here from the driver's binary, a program costs the
/// caller's context what a later start's costs it. Without one (or with no program folder)
/// programs are compiled in the current context.
struct CompileAside {
    std::function<bool()> enter;
    std::function<void()> leave;
};
void compileAside(CompileAside aside);

/// Makes sure the program folder holds a binary of this program, compiling it aside when
/// it does not, without making it in the current context: for a program made only later,
/// once the context for compiling may be gone. Does nothing without a program folder and a
/// context to compile in.
void prepareProgram(const char* what, const char* vertex, const char* fragment);

/// How many programs were loaded from their binaries, and how many linked from the sources,
/// since the program folder was last set.
struct ProgramCounts {
    int loaded = 0;
    int linked = 0;
};
ProgramCounts programCounts();

}  // namespace railsite::desktop

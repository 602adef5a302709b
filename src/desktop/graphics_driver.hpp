// The GL driver's lifetime in the process, and what kind of driver it is.
#pragma once

#include <string_view>

namespace railsite::desktop {

/// Keeps the GL driver (Mesa's *_dri.so) mapped until the process ends, once a context is
/// made. Unloading it at SDL_Quit gains nothing, a leak checker then takes the memory the
/// driver still holds for lost, and a window opened again later starts faster.
void keepGraphicsDriverLoaded();

/// Whether GL's renderer string names one that draws on the CPU (Mesa's llvmpipe and
/// softpipe, SwiftShader).
bool isSoftwareRenderer(std::string_view rendererName);

}  // namespace railsite::desktop

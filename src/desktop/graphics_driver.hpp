// The GL driver's lifetime in the process.
#pragma once

namespace railsite::desktop {

/// Keeps the GL driver (Mesa's *_dri.so) mapped until the process ends, once a context is
/// made. Unloading it at SDL_Quit gains nothing, a leak checker then takes the memory the
/// driver still holds for lost, and a window opened again later starts faster.
void keepGraphicsDriverLoaded();

}  // namespace railsite::desktop

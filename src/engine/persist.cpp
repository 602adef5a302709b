#include "engine/persist.hpp"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace rs {

void persistSavedFiles() {
#ifdef __EMSCRIPTEN__
    // The page's start-up script mounts the save folder and says how it is kept (a run under
    // node has no such folder, and nothing to do).
    EM_ASM({
        if (Module["persistSavedFiles"]) Module["persistSavedFiles"]();
    });
#endif
}

}  // namespace rs

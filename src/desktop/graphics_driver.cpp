/*
 * Walks the libraries loaded in the process to pin the GL driver, and spots CPU renderers by
 * substring.
 */
#include "desktop/graphics_driver.hpp"

#ifndef __EMSCRIPTEN__
#include <dlfcn.h>
#include <link.h>
#endif

#include <string>

namespace railsite::desktop {

void keepGraphicsDriverLoaded() {
#ifndef __EMSCRIPTEN__  // the browser's WebGL is no library of the program's
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            const std::string path = info->dlpi_name ? info->dlpi_name : "";
            // RTLD_NOLOAD only finds a library already mapped; RTLD_NODELETE then keeps it mapped
            // after its last dlclose.
            if (path.size() > 7 && path.compare(path.size() - 7, 7, "_dri.so") == 0)
                dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            // Zero carries the walk on to the next library.
            return 0;
        },
        nullptr);
#endif
}

bool isSoftwareRenderer(std::string_view rendererName) {
    for (const char* cpu : {"llvmpipe", "softpipe", "SwiftShader"})
        if (rendererName.find(cpu) != std::string_view::npos) return true;
    return false;
}

}  // namespace railsite::desktop

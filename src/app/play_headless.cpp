// The window of a build made without the desktop front end: it says so and fails.
#include <iostream>

#include "app/play.hpp"

namespace railsite {

int playInWindow(const PlayOptions&) {
    std::cerr << "railsite: this build has no window (it was configured with RAILSITE_FRONTEND=OFF); "
                 "use 'railsite sim' or rebuild with the front end\n";
    return 1;
}

}  // namespace railsite

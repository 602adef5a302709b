// Placeholder until the window lands.
#include <iostream>

#include "app/play.hpp"

namespace railsite {
int playInWindow(const PlayOptions&) {
    std::cerr << "railsite: the window is not available yet\n";
    return 1;
}
}  // namespace railsite

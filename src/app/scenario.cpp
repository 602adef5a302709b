// Placeholder until the scenario runner lands.
#include "app/scenario.hpp"

#include <iostream>

namespace railsite {
int runScenarios(const SimOptions&) {
    std::cerr << "railsite sim: not available yet\n";
    return 2;
}
}  // namespace railsite

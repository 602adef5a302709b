// Fuzzes the scenario parser: any text gives steps or `file:LINE:` problems, never a crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/scenario_script.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    railsite::parseScenario(text);
    return 0;
}

// Level numbers read from scene-object names.
#include "frontend/LevelName.hpp"

#include <charconv>

#include "engine/ref.hpp"

namespace railsite {

// Turns an object's name into a level number, throwing on a bad name so that no caller goes on
// with a wrong level.
int levelNumberFromName(const std::string& name) {
    const char* first = name.data();
    const char* last = name.data() + name.size();
    int value = 0;
    const auto [end, err] = std::from_chars(first, last, value);
    // from_chars stops at the first non-digit without an error, so "7a" is caught only by end !=
    // last.
    if (first == last || err != std::errc() || end != last)
        throw rs::ContentFault("the name '" + name + "' is not a decimal level number");
    return value;
}

}  // namespace railsite

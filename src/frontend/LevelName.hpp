// Level numbers read from scene-object names ("7"), shared by the menus and the unlock display.
#pragma once

#include <string>

namespace railsite {

/// The decimal integer that the whole name spells (an optional minus, then digits,
/// within 32 bits); anything else is a content fault (rs::ContentFault) naming the object's name.
int levelNumberFromName(const std::string& name);

}  // namespace railsite

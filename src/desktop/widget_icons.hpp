// Icons for buttons and images, drawn as vector shapes with Dear ImGui's draw lists: no image
// files, sharp at any size. Each icon is one colour (the ink) over the widget's face; a few
// cut details (a keyhole, a door, a screw's slot) are painted in the face colour.
#pragma once

#include <string_view>

#include <glm/vec2.hpp>

struct ImDrawList;

namespace railsite::desktop {

/// True when `name` is an icon this painter draws.
bool hasIcon(std::string_view name);

/// Draws the icon `name` in the square of side `size` centred on `centre`, in `ink`, with
/// `face` for its cut details. Returns false (and draws nothing) for a name it does not know.
bool drawIcon(ImDrawList& dl, std::string_view name, glm::vec2 centre, float size, unsigned ink, unsigned face);

}  // namespace railsite::desktop

// Small value types that scene content names: materials, sound clips, sprites, and
// bindings from a widget or animation event to a method called by name.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "engine/math.hpp"
#include "engine/ref.hpp"

namespace rs {

class GameObject;

/// How a material's surface is shaded beyond its colour, where the renderer can afford it:
/// plain colour, or a pattern made in the shader (blades of grass, stones of the track bed,
/// clods of earth, cracked rock, wood grain, brushed steel, concrete, rippling water).
enum class Surface { Plain, Grass, Gravel, Earth, Rock, Wood, Steel, Concrete, Water };

/// The surface content names ("grass", "gravel", ...), or nothing when the name is unknown.
std::optional<Surface> surfaceFromName(std::string_view name);
/// The name content uses for a surface.
const char* surfaceName(Surface s);

/// A named colour material from the scene's material table.
struct Material {
    std::string name;
    Color color;
    Surface surface = Surface::Plain;
    bool operator==(const Material&) const = default;
};

/// A sound clip, named after one of the front end's synthesised recipes.
struct AudioClip {
    std::string name;
    bool operator==(const AudioClip&) const = default;
};

/// An image, named; the front end draws it as a coloured tile with its name.
struct Sprite {
    std::string name;
    bool operator==(const Sprite&) const = default;
};

/// Argument of a method called by name: none, text, whole number, number, flag.
using MethodArg = std::variant<std::monostate, std::string, int, float, bool>;

/// "Call this method on that object" as scene content writes it for buttons and events.
/// `component` names a registered component type, or "GameObject" for SetActive.
struct Binding {
    Ref<GameObject> target;
    std::string component;
    std::string method;
    MethodArg arg;
};

}  // namespace rs

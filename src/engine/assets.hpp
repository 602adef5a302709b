// Small value types that scene content names: materials, sound clips, sprites, and
// bindings from a widget or animation event to a method called by name.
#pragma once

#include <string>
#include <variant>

#include "engine/math.hpp"
#include "engine/ref.hpp"

namespace rs {

class GameObject;

/// A named colour material from the scene's material table.
struct Material {
    std::string name;
    Color color;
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

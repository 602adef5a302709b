// Helpers shared by the machine-control tests: calling methods by their registered names,
// counting trace lines, and small objects built in code.
#pragma once

#include <stdexcept>
#include <string>

#include "engine/engine.hpp"
#include "engine/game_object.hpp"
#include "engine/physics.hpp"
#include "engine/registry.hpp"
#include "engine/rendering.hpp"
#include "engine/scene.hpp"
#include "engine/ui.hpp"

namespace mtest {

/// Calls a public method by the name content and buttons use.
inline void call(rs::Component& c, const std::string& method) {
    const rs::MethodInfo* m = c.type().method(method);
    if (!m) throw std::runtime_error("no method " + method);
    m->call(c, rs::MethodArg{});
}

/// How many trace entries of this kind read exactly `text`.
inline int traced(rs::Engine& e, const std::string& kind, const std::string& text) {
    int n = 0;
    for (auto& t : e.trace().entries())
        if (t.kind == kind && t.text == text) ++n;
    return n;
}

/// How many content-fault lines were written.
inline int faults(rs::Engine& e) {
    int n = 0;
    for (auto& t : e.trace().entries())
        if (t.kind == "fault") ++n;
    return n;
}

/// An object with a trigger box of its own, tagged. Each one stands apart from the others
/// (the physics runs in these tests too), so contacts happen only when a test calls a hook.
inline rs::Collider& triggerBox(rs::GameObject& o, const std::string& tag) {
    static int placed = 0;
    o.setLocalPosition(rs::Vec3(10.0f * static_cast<float>(++placed), 0, 50));
    o.setTag(tag);
    auto& box = o.addComponent<rs::BoxCollider>();
    box.isTrigger = true;
    return box;
}

/// An object with a slider of this range.
inline rs::Slider& slider(rs::GameObject& o, float min, float max, float value = 0) {
    auto& s = o.addComponent<rs::Slider>();
    s.minValue = min;
    s.maxValue = max;
    s.value = value;
    return s;
}

}  // namespace mtest

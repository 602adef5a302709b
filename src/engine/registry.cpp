// The table of registered component classes.
#include "engine/registry.hpp"

#include <cstdio>

#include "engine/game_object.hpp"

namespace rs {

// Lookups scan a type's own fields and methods, or search the shared registry's two maps, by name
// and by C++ class. A miss gives null, which the caller must test.
const FieldInfo* ComponentType::field(const std::string& n) const {
    for (auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

const MethodInfo* ComponentType::method(const std::string& n) const {
    for (auto& m : methods)
        if (m.name == n) return &m;
    return nullptr;
}

Registry& Registry::get() {
    // Built on first use, so registration objects in other source files can add to it during
    // static initialization, whichever runs first.
    static Registry r;
    return r;
}

void Registry::add(std::unique_ptr<ComponentType> t, std::type_index cls) {
    // The raw pointer is taken before the move below leaves t empty.
    byClass_[cls] = t.get();
    types_[t->name] = std::move(t);
}

const ComponentType* Registry::find(const std::string& name) const {
    auto it = types_.find(name);
    return it == types_.end() ? nullptr : it->second.get();
}

const ComponentType* Registry::find(std::type_index cls) const {
    auto it = byClass_.find(cls);
    return it == byClass_.end() ? nullptr : it->second;
}

std::string objectPathText(const GameObject* o) { return o ? o->path() : "none"; }

std::string prefixedText(const char* prefix, const std::string& text) { return prefix + text; }

std::string formatNumber(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.6g", v);
    std::string s = buf;
    // Negative zero formats as "-0".
    if (s == "-0") s = "0";
    return s;
}

}  // namespace rs

// How each kind of field is read from scene content (JSON) and written as text.
#pragma once

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <string>
#include <type_traits>

#include <nlohmann/json.hpp>

#include "engine/assets.hpp"
#include "engine/game_object.hpp"
#include "engine/math.hpp"
#include "engine/ref.hpp"

namespace rs {

// Turns JSON scene values into typed C++ fields, and those fields back into text, through a
// template specialised per field kind. A codec's read checks the JSON value, stores it when it
// fits and otherwise reports a fault through the FieldContext instead of throwing. References and
// materials are looked up through that same context, so a codec needs no knowledge of the scene
// itself. Lists and bindings are built by handing their parts to the codecs of the element, target
// and argument types.
class GameObject;
class Component;

/// What a field reader may ask of the loader.
class FieldContext {
public:
    virtual ~FieldContext() = default;
    /// The object at a content path, or nullptr after reporting a fault.
    virtual GameObject* resolve(const std::string& path) = 0;
    /// The named material of the scene, or nullptr after reporting a fault.
    virtual const Material* material(const std::string& name) = 0;
    /// Reports a fault in the field being read.
    virtual void fault(const std::string& message) = 0;
    /// Checks that a component type and method exist, for bindings.
    virtual void checkBinding(const Binding&) {}
};

// Callers pass the result of tryGet() or a plain nullptr straight in, so it has to accept a null
// object.
std::string objectPathText(const GameObject* o);
std::string formatNumber(double v);
/// `prefix` then `text`. Built out of line: g++ 12 warns, wrongly, about the same `+` written
/// inline in the field-kind templates.
std::string prefixedText(const char* prefix, const std::string& text);

/// A JSON number that fits a single-precision field (anything beyond FLT_MAX would turn into
/// infinity on the way in).
inline bool fitsFloat(const nlohmann::json& j) {
    // The size is compared in double, before any narrowing: 1e39 is still finite here and is
    // refused, while 3e38 passes.
    return j.is_number() && std::abs(j.get<double>()) <= static_cast<double>(FLT_MAX);
}

/// Reads a JSON whole number into an int; false when it is no whole number or lies outside
/// the int range (it would wrap).
inline bool readWhole(const nlohmann::json& j, int& out) {
    // Unsigned must be tested first, because the library also answers true to is_number_integer()
    // for unsigned values, and a huge one read as long long could turn negative. 3000000000 is
    // refused here since it exceeds 2147483647.
    if (j.is_number_unsigned()) {
        if (j.get<unsigned long long>() > static_cast<unsigned long long>(INT_MAX)) return false;
        out = static_cast<int>(j.get<unsigned long long>());
        return true;
    }
    // Parsed negative numbers arrive here; -5 passes and -3000000000 is refused. As on each
    // failing path, out is left untouched.
    if (j.is_number_integer()) {
        const long long v = j.get<long long>();
        if (v < INT_MIN || v > INT_MAX) return false;
        out = static_cast<int>(v);
        return true;
    }
    if (j.is_number_float()) {
        const double d = j.get<double>();
        // A float form counts when it has no fraction: 3.0 gives 3, 2.5 fails the floor test and
        // 1e10 fails the range test. The range has to be settled before the cast, since converting
        // an out-of-range double to int is undefined.
        if (std::floor(d) != d || d < INT_MIN || d > INT_MAX) return false;
        out = static_cast<int>(d);
        return true;
    }
    return false;
}

// Declared without a body, so using a field type that has no specialisation fails to compile.
// Enable exists only for the partial specialisations that select a family of types by a condition,
// such as enumerations.
template <class V, class Enable = void>
struct FieldCodec;

template <>
struct FieldCodec<int> {
    static const char* kind() { return "whole number"; }
    static void read(int& v, const nlohmann::json& j, FieldContext& c) {
        int n = 0;
        // The value goes through n, so a fault leaves v as it was. The second test only picks the
        // message: 5000000000 is whole but too large and gets the range text, while 2.5 gets the
        // plain one.
        if (readWhole(j, n)) v = n;
        else if (j.is_number() && std::floor(j.get<double>()) == j.get<double>())
            c.fault("must be a whole number from " + std::to_string(INT_MIN) + " to " + std::to_string(INT_MAX));
        else c.fault("must be a whole number");
    }
    static std::string text(int v) { return std::to_string(v); }
};

template <>
struct FieldCodec<float> {
    static const char* kind() { return "number"; }
    static void read(float& v, const nlohmann::json& j, FieldContext& c) {
        if (fitsFloat(j)) v = j.get<float>();
        else if (j.is_number()) c.fault("must be a number within the range of a float (about 3.4e38)");
        else c.fault("must be a number");
    }
    static std::string text(float v) { return formatNumber(v); }
};

template <>
struct FieldCodec<double> {
    static const char* kind() { return "number"; }
    static void read(double& v, const nlohmann::json& j, FieldContext& c) {
        if (j.is_number()) v = j.get<double>();
        else c.fault("must be a number");
    }
    static std::string text(double v) { return formatNumber(v); }
};

template <>
struct FieldCodec<bool> {
    static const char* kind() { return "flag"; }
    static void read(bool& v, const nlohmann::json& j, FieldContext& c) {
        if (j.is_boolean()) v = j.get<bool>();
        else c.fault("must be true or false");
    }
    static std::string text(bool v) { return v ? "true" : "false"; }
};

template <>
struct FieldCodec<std::string> {
    static const char* kind() { return "text"; }
    static void read(std::string& v, const nlohmann::json& j, FieldContext& c) {
        if (j.is_string()) v = j.get<std::string>();
        else c.fault("must be a text");
    }
    static std::string text(const std::string& v) { return v; }
};

template <>
struct FieldCodec<Vec3> {
    static const char* kind() { return "3D vector"; }
    static void read(Vec3& v, const nlohmann::json& j, FieldContext& c) {
        // The length is checked before the elements are indexed, and all three are checked before
        // v is assigned, so a vector is replaced whole or not at all.
        if (j.is_array() && j.size() == 3 && fitsFloat(j[0]) && fitsFloat(j[1]) && fitsFloat(j[2]))
            v = Vec3(j[0].get<float>(), j[1].get<float>(), j[2].get<float>());
        else c.fault("must be three numbers [x, y, z], each within the range of a float");
    }
    static std::string text(const Vec3& v) {
        return formatNumber(v.x) + " " + formatNumber(v.y) + " " + formatNumber(v.z);
    }
};

template <>
struct FieldCodec<Vec2> {
    static const char* kind() { return "2D vector"; }
    static void read(Vec2& v, const nlohmann::json& j, FieldContext& c) {
        if (j.is_array() && j.size() == 2 && fitsFloat(j[0]) && fitsFloat(j[1]))
            v = Vec2(j[0].get<float>(), j[1].get<float>());
        else c.fault("must be two numbers [x, y], each within the range of a float");
    }
    static std::string text(const Vec2& v) { return formatNumber(v.x) + " " + formatNumber(v.y); }
};

template <>
struct FieldCodec<Color> {
    static const char* kind() { return "colour"; }
    static void read(Color& v, const nlohmann::json& j, FieldContext& c) {
        if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
            // Every channel is checked before the colour is stored, so [1, 0.5, 2] faults on the
            // last one and leaves v unchanged.
            for (auto& e : j) {
                if (!e.is_number()) return c.fault("must be three or four numbers [r, g, b, a]");
                if (e.get<double>() < 0 || e.get<double>() > 1) return c.fault("colour channels must lie from 0 to 1");
            }
            // Alpha is optional and becomes 1 when left out: [1, 0.5, 0] is stored as 1, 0.5, 0,
            // 1.
            v = Color{j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j.size() == 4 ? j[3].get<float>() : 1.0f};
        } else {
            c.fault("must be three or four numbers [r, g, b, a]");
        }
    }
    static std::string text(const Color& v) {
        return formatNumber(v.r) + " " + formatNumber(v.g) + " " + formatNumber(v.b) + " " + formatNumber(v.a);
    }
};

template <>
struct FieldCodec<Material> {
    static const char* kind() { return "material name"; }
    static void read(Material& v, const nlohmann::json& j, FieldContext& c) {
        if (!j.is_string()) return c.fault("must be a material name");
        // A null result has already been reported by the context, so no second fault is raised and
        // the field keeps its earlier material.
        if (const Material* m = c.material(j.get<std::string>())) v = *m;
    }
    static std::string text(const Material& v) { return v.name; }
};

template <>
struct FieldCodec<AudioClip> {
    static const char* kind() { return "sound clip name"; }
    static void read(AudioClip& v, const nlohmann::json& j, FieldContext& c) {
        // Only the name is replaced; whatever else the clip holds stays as it was.
        if (j.is_string()) v.name = j.get<std::string>();
        else c.fault("must be a sound clip name");
    }
    static std::string text(const AudioClip& v) { return v.name; }
};

template <>
struct FieldCodec<Sprite> {
    static const char* kind() { return "sprite name"; }
    static void read(Sprite& v, const nlohmann::json& j, FieldContext& c) {
        if (j.is_string()) v.name = j.get<std::string>();
        else c.fault("must be a sprite name");
    }
    static std::string text(const Sprite& v) { return v.name; }
};

/// Reference to a scene object: its path, or null.
template <>
struct FieldCodec<Ref<GameObject>> {
    static const char* kind() { return "object path"; }
    static void read(Ref<GameObject>& v, const nlohmann::json& j, FieldContext& c) {
        // Kept aside because v may be overwritten by a newly built reference below; it is put back
        // at the end on every branch.
        const char* field = v.field();
        if (j.is_null()) v = Ref<GameObject>();
        else if (!j.is_string()) c.fault("must be an object path or null");
        else v = Ref<GameObject>(c.resolve(j.get<std::string>()));
        v.setField(field);
    }
    static std::string text(const Ref<GameObject>& v) { return objectPathText(v.tryGet()); }
};

/// Reference to a component: the path of the object that carries it.
template <class T>
struct FieldCodec<Ref<T>, std::enable_if_t<std::is_base_of_v<Component, T>>> {
    static const char* kind() { return "path of an object with the component"; }
    static void read(Ref<T>& v, const nlohmann::json& j, FieldContext& c) {
        const char* field = v.field();
        if (j.is_null()) {
            v = Ref<T>();
        } else if (!j.is_string()) {
            c.fault("must be an object path or null");
        } else if (GameObject* o = c.resolve(j.get<std::string>())) {
            // An object without the component is a fault and also leaves the field referring to
            // nothing. A path that does not resolve skips this block, so the earlier reference
            // stays.
            T* comp = o->getComponent<T>();
            if (!comp) c.fault("object '" + j.get<std::string>() + "' lacks the component this field needs");
            v = Ref<T>(comp);
        }
        v.setField(field);
    }
    static std::string text(const Ref<T>& v) {
        T* t = v.tryGet();
        // Only the carrying object's path is written, so the text does not tell which of its
        // components is meant.
        return objectPathText(t ? &t->gameObject() : nullptr);
    }
};

/// Enumerations as their numeric value (fields use TypeBuilder::enumField for names).
template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static const char* kind() { return "enumeration value"; }
    static void read(E& v, const nlohmann::json& j, FieldContext& c) {
        int n = 0;
        // Stricter than an int field: the extra test refuses 2.0, which readWhole alone would
        // take. The number is not compared with the declared enumerators.
        if (j.is_number_integer() && readWhole(j, n)) v = static_cast<E>(n);
        else c.fault("must be a whole number");
    }
    static std::string text(E v) { return std::to_string(static_cast<int>(v)); }
};

// The JSON type decides which alternative is stored: 3 becomes an int but 3.0 a float. A whole
// number beyond the int range is a fault and does not fall through to float, which could lose
// digits.
template <>
struct FieldCodec<MethodArg> {
    static void read(MethodArg& v, const nlohmann::json& j, FieldContext& c) {
        if (j.is_null()) v = std::monostate{};
        else if (j.is_string()) v = j.get<std::string>();
        else if (j.is_boolean()) v = j.get<bool>();
        else if (j.is_number_integer()) {
            int n = 0;
            if (readWhole(j, n)) v = n;
            else c.fault("a binding's whole-number argument must lie within the int range");
        } else if (fitsFloat(j)) v = j.get<float>();
        else c.fault("a binding's argument must be a text, number within float range, or flag");
    }
};

template <>
struct FieldCodec<Binding> {
    static const char* kind() { return "method binding"; }
    static void read(Binding& v, const nlohmann::json& j, FieldContext& c) {
        if (!j.is_object() || !j.contains("target") || !j.contains("method"))
            return c.fault("a binding needs \"target\" and \"method\" (and \"component\" unless it is SetActive)");
        // A fault in the target does not end the read. The remaining parts are still filled in, so
        // checkBinding may receive a binding without a target.
        FieldCodec<Ref<GameObject>>::read(v.target, j["target"], c);
        // A method that is not a string becomes an empty name with no fault raised at this point;
        // the binding still goes on to checkBinding.
        v.method = j["method"].is_string() ? j["method"].get<std::string>() : "";
        v.component = j.contains("component") && j["component"].is_string() ? j["component"].get<std::string>()
                                                                             : "GameObject";
        // Without "arg" the argument already in v is kept.
        if (j.contains("arg")) FieldCodec<MethodArg>::read(v.arg, j["arg"], c);
        // Has to come last, as it looks at the finished binding.
        c.checkBinding(v);
    }
    static std::string text(const Binding& v) {
        return objectPathText(v.target.tryGet()) + " " + v.component + "." + v.method;
    }
};

template <class V>
struct FieldCodec<List<V>> {
    // Returns a std::string, unlike the literals of the other codecs, because the text is put
    // together from the element's kind.
    static std::string kind() { return prefixedText("list of ", FieldCodec<V>::kind()); }
    static void read(List<V>& v, const nlohmann::json& j, FieldContext& c) {
        if (!j.is_array()) return c.fault("must be a list [ ... ]");
        const char* field = v.field();
        // Reached only once the value is known to be an array, so a wrong JSON type keeps the old
        // contents while an empty array empties the list.
        v.clear();
        for (auto& e : j) {
            // An element that faults is still appended with its default value, which keeps
            // positions in step with the JSON: [1, "x", 3] read as whole numbers gives 1, 0, 3.
            V item{};
            // Element types that can carry a field label, such as references, get the list's own;
            // the test is made at compile time, so plain values need no setField.
            if constexpr (requires(V& x) { x.setField(field); }) item.setField(field);
            FieldCodec<V>::read(item, e, c);
            v.push_back(std::move(item));
        }
        v.setField(field);
    }
    static std::string text(const List<V>& v) {
        std::string out = "[";
        for (std::size_t i = 0; i < v.size(); ++i) {
            if (i) out += ", ";
            out += FieldCodec<V>::text(v.items()[i]);
        }
        return out + "]";
    }
};

}  // namespace rs

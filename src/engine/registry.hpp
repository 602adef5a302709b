// The one declaration of every component class: its name, its fields in declaration order
// and its public methods by name. The content loader, `railsite check`, the scenario runner
// and delayed calls all read this table.
//
//   class Mixer_Scp : public rs::Script {
//   public:
//       rs::Ref<rs::GameObject> Drum;
//       float speed = 0;
//       static void describe(rs::TypeBuilder<Mixer_Scp>& t) {
//           t.field("Drum", &Mixer_Scp::Drum);
//           t.field("speed", &Mixer_Scp::speed);
//           t.method("Sprite_Off", &Mixer_Scp::Sprite_Off);
//       }
//   };
//   RAILSITE_SCRIPT(Mixer_Scp)   // in the .cpp
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/class_value.hpp"
#include "engine/component.hpp"
#include "engine/fields.hpp"
#include "engine/sequence.hpp"

namespace rs {

/// Argument of a method called from content or a scenario: none, text, whole number, number, flag.
using MethodArg = std::variant<std::monostate, std::string, int, float, bool>;

/// One field of a component class.
struct FieldInfo {
    std::string name;
    std::string kind;          // human-readable kind, e.g. "list of objects"
    bool contentSettable = true;  // false for private working state and class-wide values
    bool classWide = false;
    std::function<void(Component&, const nlohmann::json&, FieldContext&)> set;
    std::function<std::string(Component&)> text;
    std::function<void(Component&)> name_into;  // tells handles which field they are
    // Class-wide values only: read and write without an instance.
    std::function<std::string()> classText;
    std::function<void(const nlohmann::json&, FieldContext&)> classSet;
};

/// One public method callable by name.
struct MethodInfo {
    std::string name;
    int argIndex = 0;  // index into MethodArg of the argument kind it takes
    std::function<void(Component&, const MethodArg&)> call;
};

/// Tick hooks a class has its own version of (the frame loop skips the others).
enum TickHooks : unsigned { kUpdateTick = 1, kLateUpdateTick = 2, kFixedUpdateTick = 4, kAllTicks = 7 };

/// A registered component class.
struct ComponentType {
    std::string name;
    bool isScript = false;
    unsigned ticks = kAllTicks;  // TickHooks the class overrides
    bool triggerStay = true;     // has its own trigger-stay hook (the reports skip the others)
    bool contactHooks = true;    // has its own version of a contact report hook (enter, stay, leave, collision)
    std::function<std::unique_ptr<Component>()> create;
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;

    const FieldInfo* field(const std::string& n) const;
    const MethodInfo* method(const std::string& n) const;
};

/// All registered component classes, by name.
class Registry {
public:
    static Registry& get();
    void add(std::unique_ptr<ComponentType> t, std::type_index cls);
    const ComponentType* find(const std::string& name) const;
    const ComponentType* find(std::type_index cls) const;
    const std::map<std::string, std::unique_ptr<ComponentType>>& all() const { return types_; }

private:
    std::map<std::string, std::unique_ptr<ComponentType>> types_;
    std::map<std::type_index, const ComponentType*> byClass_;
};

/// Builds a component type; passed to each class's static `describe`.
template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(ComponentType& t) : t_(t) {}

    /// A field that scene content may set.
    template <class V, class C>
        requires std::is_base_of_v<C, T>
    void field(const char* name, V C::*member) {
        add(name, static_cast<V T::*>(member), true);
    }
    /// A field that scene content may set, with a check of the value read: `check` returns ""
    /// or what is wrong, and a refused value is a content fault that leaves the field as it was.
    template <class V, class C>
        requires std::is_base_of_v<C, T>
    void field(const char* name, V C::*member, std::string (*check)(const V&)) {
        add(name, static_cast<V T::*>(member), true);
        auto& f = t_.fields.back();
        f.set = [member = static_cast<V T::*>(member), check](Component& c, const nlohmann::json& j,
                                                             FieldContext& ctx) {
            V value = static_cast<T&>(c).*member;
            FieldCodec<V>::read(value, j, ctx);
            const std::string why = check(value);
            if (why.empty()) static_cast<T&>(c).*member = std::move(value);
            else ctx.fault(why);
        };
    }
    /// Working state: visible to the scenario runner, never set by content.
    template <class V, class C>
        requires std::is_base_of_v<C, T>
    void privateField(const char* name, V C::*member) {
        add(name, static_cast<V T::*>(member), false);
    }
    /// A class-wide value, shown by the scenario runner.
    template <class V>
    void classField(const char* name, ClassValue<V>* value) {
        FieldInfo f;
        f.name = name;
        f.kind = prefixedText("class-wide ", FieldCodec<V>::kind());
        f.contentSettable = false;
        f.classWide = true;
        f.set = [](Component&, const nlohmann::json&, FieldContext&) {};
        f.text = [value](Component&) { return FieldCodec<V>::text(value->get()); };
        f.name_into = [](Component&) {};
        f.classText = [value] { return FieldCodec<V>::text(value->get()); };
        f.classSet = [value](const nlohmann::json& j, FieldContext& ctx) { FieldCodec<V>::read(value->get(), j, ctx); };
        t_.fields.push_back(std::move(f));
    }
    /// An enumeration field written in content by its value names.
    template <class E>
    void enumField(const char* name, E T::*member, std::vector<std::pair<std::string, E>> names) {
        FieldInfo f;
        f.name = name;
        f.kind = "one of";
        for (auto& [n, v] : names) f.kind += " " + n;
        f.set = [member, names](Component& c, const nlohmann::json& j, FieldContext& ctx) {
            if (j.is_string()) {
                for (auto& [n, v] : names)
                    if (n == j.get<std::string>()) {
                        static_cast<T&>(c).*member = v;
                        return;
                    }
            }
            ctx.fault("is not one of the names of this field's values");
        };
        f.text = [member, names](Component& c) {
            for (auto& [n, v] : names)
                if (v == static_cast<T&>(c).*member) return n;
            return std::string("?");
        };
        f.name_into = [](Component&) {};
        t_.fields.push_back(std::move(f));
    }

    /// A public method with no argument. Methods that return a Sequence start it as a new
    /// run of the component's script.
    template <class R, class C>
        requires std::is_base_of_v<C, T>
    void method(const char* name, R (C::*fn)()) {
        MethodInfo m;
        m.name = name;
        m.argIndex = 0;
        m.call = [fn](Component& c, const MethodArg&) {
            if constexpr (std::is_void_v<R>) (static_cast<T&>(c).*fn)();
            else finish(c, (static_cast<T&>(c).*fn)());
        };
        t_.methods.push_back(std::move(m));
    }
    /// A public method with one text, int, float or bool argument.
    template <class R, class C, class A>
        requires std::is_base_of_v<C, T>
    void method(const char* name, R (C::*fn)(A)) {
        using Arg = std::decay_t<A>;
        MethodInfo m;
        m.name = name;
        m.argIndex = argIndexOf<Arg>();
        m.call = [fn, name](Component& c, const MethodArg& a) {
            const Arg* v = std::get_if<Arg>(&a);
            if (!v) throw ContentFault(std::string("method '") + name + "' called with the wrong kind of argument");
            if constexpr (std::is_void_v<R>) (static_cast<T&>(c).*fn)(*v);
            else finish(c, (static_cast<T&>(c).*fn)(*v));
        };
        t_.methods.push_back(std::move(m));
    }

private:
    template <class V>
    void add(const char* name, V T::*member, bool settable) {
        FieldInfo f;
        f.name = name;
        f.kind = FieldCodec<V>::kind();
        f.contentSettable = settable;
        f.set = [member](Component& c, const nlohmann::json& j, FieldContext& ctx) {
            FieldCodec<V>::read(static_cast<T&>(c).*member, j, ctx);
        };
        f.text = [member](Component& c) { return FieldCodec<V>::text(static_cast<T&>(c).*member); };
        if constexpr (requires(V& v) { v.setField(name); })
            f.name_into = [member, name](Component& c) { (static_cast<T&>(c).*member).setField(name); };
        else
            f.name_into = [](Component&) {};
        t_.fields.push_back(std::move(f));
    }
    template <class Arg>
    static constexpr int argIndexOf() {
        if constexpr (std::is_same_v<Arg, std::string>) return 1;
        else if constexpr (std::is_same_v<Arg, int>) return 2;
        else if constexpr (std::is_same_v<Arg, float>) return 3;
        else if constexpr (std::is_same_v<Arg, bool>) return 4;
        else static_assert(sizeof(Arg) == 0, "unsupported argument kind");
    }
    template <class R>
    static void finish(Component& c, R&& result);

    ComponentType& t_;
};

/// Starts a sequence returned by a method called by name (defined in script.hpp).
void startNamedSequence(Component& c, Sequence s);

template <class T>
template <class R>
void TypeBuilder<T>::finish(Component& c, R&& result) {
    if constexpr (std::is_same_v<std::decay_t<R>, Sequence>) startNamedSequence(c, std::move(result));
}

/// The tick hooks T has its own version of. `&T::update` names Component's own empty hook
/// unless T (or a base between) declares one; a hook T declares out of reach (private, or
/// overloaded) counts as its own.
template <class T>
unsigned tickHooksOf() {
    using Hook = void (Component::*)();
    unsigned ticks = kAllTicks;
    if constexpr (requires { &T::update; }) {
        if (std::is_same_v<decltype(&T::update), Hook>) ticks &= ~kUpdateTick;
    }
    if constexpr (requires { &T::lateUpdate; }) {
        if (std::is_same_v<decltype(&T::lateUpdate), Hook>) ticks &= ~kLateUpdateTick;
    }
    if constexpr (requires { &T::fixedUpdate; }) {
        if (std::is_same_v<decltype(&T::fixedUpdate), Hook>) ticks &= ~kFixedUpdateTick;
    }
    return ticks;
}

/// Whether T has its own trigger-stay hook (as for the tick hooks above).
template <class T>
bool hasTriggerStayHook() {
    if constexpr (requires { &T::onTriggerStay; })
        return !std::is_same_v<decltype(&T::onTriggerStay), void (Component::*)(Collider&)>;
    return true;
}

/// Whether T has its own version of any contact report hook (as for the tick hooks above).
template <class T>
bool hasContactHooks() {
    using Hook = void (Component::*)(Collider&);
    bool own = false;
    if constexpr (requires { &T::onTriggerEnter; }) own |= !std::is_same_v<decltype(&T::onTriggerEnter), Hook>;
    else own = true;
    if constexpr (requires { &T::onTriggerExit; }) own |= !std::is_same_v<decltype(&T::onTriggerExit), Hook>;
    else own = true;
    if constexpr (requires { &T::onCollisionEnter; }) own |= !std::is_same_v<decltype(&T::onCollisionEnter), Hook>;
    else own = true;
    return own || hasTriggerStayHook<T>();
}

/// Registers T under its class name at program start.
template <class T>
struct ComponentRegistration {
    ComponentRegistration(const char* name, bool isScript) {
        auto t = std::make_unique<ComponentType>();
        t->name = name;
        t->isScript = isScript;
        t->ticks = tickHooksOf<T>();
        t->triggerStay = hasTriggerStayHook<T>();
        t->contactHooks = hasContactHooks<T>();
        t->create = [] { return std::unique_ptr<Component>(new T()); };
        TypeBuilder<T> b(*t);
        T::describe(b);
        Registry::get().add(std::move(t), typeid(T));
    }
};

template <class T>
T& GameObject::addComponent() {
    const ComponentType* type = Registry::get().find(typeid(T));
    if (!type) throw ContentFault("component type is not registered");
    return static_cast<T&>(*addComponent(type->name));
}

}  // namespace rs

#define RAILSITE_REGISTER_IMPL(Class, IsScript) \
    static const ::rs::ComponentRegistration<Class> railsite_registration_##Class(#Class, IsScript);

/// Registers a game script class (put once in its .cpp).
#define RAILSITE_SCRIPT(Class) RAILSITE_REGISTER_IMPL(Class, true)
/// Registers a built-in engine component class.
#define RAILSITE_COMPONENT(Class) RAILSITE_REGISTER_IMPL(Class, false)

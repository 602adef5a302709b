// Animation state machines: boolean parameters, timed events, simple poses.
#include "engine/animation.hpp"

#include <algorithm>

#include "engine/engine.hpp"
#include "engine/game_object.hpp"
#include "engine/ui.hpp"

namespace rs {

template <>
struct FieldCodec<AnimationEvent> {
    static const char* kind() { return "animation event {time, call}"; }
    static void read(AnimationEvent& v, const nlohmann::json& j, FieldContext& c) {
        if (!j.is_object() || !j.contains("time") || !j.contains("call"))
            return c.fault("an animation event needs \"time\" and \"call\"");
        FieldCodec<float>::read(v.time, j["time"], c);
        FieldCodec<Binding>::read(v.call, j["call"], c);
    }
    static std::string text(const AnimationEvent& v) { return formatNumber(v.time) + " " + FieldCodec<Binding>::text(v.call); }
};

template <>
struct FieldCodec<AnimationPose> {
    static const char* kind() { return "pose {parameter, rotation, speed}"; }
    static void read(AnimationPose& v, const nlohmann::json& j, FieldContext& c) {
        if (!j.is_object() || !j.contains("parameter")) return c.fault("a pose needs \"parameter\"");
        FieldCodec<std::string>::read(v.parameter, j["parameter"], c);
        if (j.contains("rotation")) FieldCodec<Vec3>::read(v.rotation, j["rotation"], c);
        if (j.contains("speed")) FieldCodec<float>::read(v.speed, j["speed"], c);
    }
    static std::string text(const AnimationPose& v) { return v.parameter; }
};

// The parameters as the scenario runner reads them: "Crouch=false Sit=true", by name.
template <>
struct FieldCodec<std::map<std::string, bool>> {
    static const char* kind() { return "parameter values"; }
    static void read(std::map<std::string, bool>&, const nlohmann::json&, FieldContext& c) {
        c.fault("parameter values are set by scripts only");
    }
    static std::string text(const std::map<std::string, bool>& v) {
        std::string out;
        for (auto& [name, on] : v) out += (out.empty() ? "" : " ") + name + (on ? "=true" : "=false");
        return out;
    }
};

void Animator::setBool(const std::string& name, bool value) { values_[name] = value; }

bool Animator::getBool(const std::string& name) const {
    auto it = values_.find(name);
    return it != values_.end() && it->second;
}

void Animator::awake() {
    for (auto& p : parameters) values_.emplace(p, false);
    // Events fire in time order however the content lists them.
    std::stable_sort(events.items().begin(), events.items().end(),
                     [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
}

void Animator::update() {
    const float dt = engine().deltaTime();
    playTime_ += dt;
    while (nextEvent_ < events.size() && playTime_ + 1e-6 >= events.items()[nextEvent_].time) {
        List<Binding> one;
        one.setField("events");
        one.push_back(events.items()[nextEvent_].call);
        ++nextEvent_;
        runBindings(*this, one);
    }
    if (poses.empty()) return;
    GameObject& o = gameObject();
    if (!restKnown_) {
        restEuler_ = o.localEulerAngles();
        restKnown_ = true;
    }
    // The first pose whose parameter is true is the one held; with none, back to rest at the
    // first pose's speed.
    const AnimationPose* held = nullptr;
    for (auto& pose : poses)
        if (getBool(pose.parameter)) {
            held = &pose;
            break;
        }
    const Quat want = quatFromEuler(held ? held->rotation : restEuler_);
    const float speed = held ? held->speed : poses.items().front().speed;
    const Quat have = o.localRotation();
    const float angle = glm::degrees(glm::angle(glm::inverse(have) * want));
    if (angle < 1e-3f) return;
    o.setLocalRotation(glm::slerp(have, want, std::min(1.0f, speed * dt / angle)));
}

void Animator::describe(TypeBuilder<Animator>& t) {
    t.field("parameters", &Animator::parameters);
    t.field("events", &Animator::events);
    t.field("poses", &Animator::poses);
    t.privateField("values", &Animator::values_);
}

RAILSITE_COMPONENT(Animator)

}  // namespace rs

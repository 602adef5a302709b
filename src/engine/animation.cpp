// Animation state machines: boolean parameters, timed events, simple poses.
#include "engine/animation.hpp"

#include <algorithm>

#include "engine/engine.hpp"
#include "engine/game_object.hpp"
#include "engine/ui.hpp"

namespace rs {

// Plays the timed events and poses of an Animator and reads both from scene JSON. On awake,
// parameters get their starting values and the events are sorted. Each update then adds the frame
// time, runs the bindings that have fallen due, and turns or moves the posed parts towards a held
// pose or back to rest. The parameter map links the two halves: scripts write it, and pose
// selection reads it every frame. Sorting has to come before the first update, because a single
// index walks the event list and never goes back.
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
    static const char* kind() { return "pose {parameter, rotation, speed, part, position, moveSpeed}"; }
    static void read(AnimationPose& v, const nlohmann::json& j, FieldContext& c) {
        if (!j.is_object() || !j.contains("parameter")) return c.fault("a pose needs \"parameter\"");
        FieldCodec<std::string>::read(v.parameter, j["parameter"], c);
        // From here on the keys are optional: an absent one leaves the field as it was, so a fresh
        // pose keeps its struct defaults.
        if (j.contains("rotation")) FieldCodec<Vec3>::read(v.rotation, j["rotation"], c);
        if (j.contains("speed")) FieldCodec<float>::read(v.speed, j["speed"], c);
        if (j.contains("part")) FieldCodec<Ref<GameObject>>::read(v.part, j["part"], c);
        // The presence of the key is what fills the optional, and a filled optional is what later
        // makes the part move as well as turn.
        if (j.contains("position")) {
            Vec3 at{0, 0, 0};
            FieldCodec<Vec3>::read(at, j["position"], c);
            v.position = at;
        }
        if (j.contains("moveSpeed")) FieldCodec<float>::read(v.moveSpeed, j["moveSpeed"], c);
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
        // The map iterates in name order, so the text is the same whatever order the values were
        // set in.
        for (auto& [name, on] : v) out += (out.empty() ? "" : " ") + name + (on ? "=true" : "=false");
        return out;
    }
};

void Animator::setBool(const std::string& name, bool value) { values_[name] = value; }

bool Animator::getBool(const std::string& name) const {
    // Looks up without inserting, so asking for an unknown name does not add it to the listed
    // values.
    auto it = values_.find(name);
    return it != values_.end() && it->second;
}

void Animator::awake() {
    // emplace leaves an existing entry alone, so a value set before awake survives.
    for (auto& p : parameters) values_.emplace(p, false);
    // Events fire in time order however the content lists them.
    std::stable_sort(events.items().begin(), events.items().end(),
                     [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
}

void Animator::update() {
    const float dt = engine().deltaTime();
    playTime_ += dt;
    // The small tolerance lets an event fire on the frame meant for it when the summed frame times
    // land just short. The loop runs several events in one frame if a long step passes them all.
    while (nextEvent_ < events.size() && playTime_ + 1e-6 >= events.items()[nextEvent_].time) {
        List<Binding> one;
        one.setField("events");
        one.push_back(events.items()[nextEvent_].call);
        // Advanced before the call, so the event already counts as done while its binding runs.
        ++nextEvent_;
        runBindings(*this, one);
    }
    if (poses.empty()) return;
    // Rest poses are taken here, before the first pose is applied, so they record the untouched
    // part.
    if (!partsKnown_) findParts();
    for (PosedPart& part : parts_) pose(part, dt);
}

void Animator::findParts() {
    partsKnown_ = true;
    for (const AnimationPose& p : poses) {
        // A pose without a part falls back to the animator's own object. Several poses of one
        // object share a single entry, and so a single rest state.
        GameObject* o = p.part ? p.part.tryGet() : &gameObject();
        if (!o) continue;  // a part that is gone has nothing to pose
        auto it = std::find_if(parts_.begin(), parts_.end(), [o](const PosedPart& k) { return k.object.tryGet() == o; });
        if (it == parts_.end()) {
            parts_.push_back({Ref<GameObject>(o), o->localEulerAngles(), o->localPosition(), false});
            it = parts_.end() - 1;
        }
        // Stays false when no pose of the part has a position, and its place is then never
        // written.
        it->moves = it->moves || p.position.has_value();
    }
}

// The first pose of the part whose parameter is true is the one held; with none, the part goes
// back to rest at the speeds of its first pose.
void Animator::pose(PosedPart& part, float dt) {
    GameObject* o = part.object.tryGet();
    if (!o) return;
    const AnimationPose* first = nullptr;
    const AnimationPose* held = nullptr;
    for (const AnimationPose& p : poses) {
        if ((p.part ? p.part.tryGet() : &gameObject()) != o) continue;
        if (!first) first = &p;
        if (getBool(p.parameter)) {
            held = &p;
            break;
        }
    }
    if (!first) return;
    const AnimationPose& pace = held ? *held : *first;
    const Quat want = quatFromEuler(held ? held->rotation : part.restEuler);
    const Quat have = o->localRotation();
    // Degrees still to turn, which convert the speed into a slerp fraction: at speed 90, a 0.02 s
    // frame covers 1.8 degrees, or 0.04 of a remaining 45. The threshold below also keeps the
    // division away from zero.
    const float angle = glm::degrees(glm::angle(glm::inverse(have) * want));
    if (angle >= 1e-3f) o->setLocalRotation(glm::slerp(have, want, std::min(1.0f, pace.speed * dt / angle)));
    if (!part.moves) return;
    // A held pose without a position sends the part back to its rest place, even if another pose
    // had moved it.
    const Vec3 to = held && held->position ? *held->position : part.restPosition;
    const Vec3 at = o->localPosition();
    const float distance = glm::length(to - at);
    if (distance < 1e-6f) return;
    // Capped at 1 so the part lands on the target without overshooting; a negative moveSpeed
    // counts as 0 and holds it still.
    o->setLocalPosition(at + (to - at) * std::min(1.0f, std::max(pace.moveSpeed, 0.0f) * dt / distance));
}

void Animator::describe(TypeBuilder<Animator>& t) {
    t.field("parameters", &Animator::parameters);
    t.field("events", &Animator::events);
    t.field("poses", &Animator::poses);
    t.privateField("values", &Animator::values_);
}

RAILSITE_COMPONENT(Animator)

}  // namespace rs

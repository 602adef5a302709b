// Animation state machines: named boolean parameters, an enabled flag, optional timed
// events that call methods by name, and simple poses the front end can show.
#pragma once

#include <map>
#include <optional>
#include <vector>
#include <string>

#include "engine/assets.hpp"
#include "engine/component.hpp"
#include "engine/ref.hpp"
#include "engine/registry.hpp"

namespace rs {

/// An event of an animation: `time` seconds of enabled, shown play after which `call` runs once.
struct AnimationEvent {
    float time = 0;
    Binding call;
};

/// A pose driven by a boolean parameter: while it is true the posed part turns towards
/// `rotation` (local Euler degrees) at `speed` degrees a second, else back to where it began.
/// The part is the animator's own object unless `part` names one (a knee, a hip below it);
/// with a `position` the part also moves there (local, at `moveSpeed` metres a second) and
/// back.
struct AnimationPose {
    std::string parameter;
    Vec3 rotation{0, 0, 0};
    float speed = 90;
    Ref<GameObject> part{};
    std::optional<Vec3> position{};
    float moveSpeed = 2;
};

class Animator : public Component {
public:
    /// Starting values of the boolean parameters.
    List<std::string> parameters;
    List<AnimationEvent> events;
    List<AnimationPose> poses;

    void setBool(const std::string& name, bool value);
    /// The parameter's value (false when never set).
    bool getBool(const std::string& name) const;
    const std::map<std::string, bool>& values() const { return values_; }
    /// Seconds of scaled time this state machine has played while enabled and shown.
    double playTime() const { return playTime_; }

    void awake() override;
    void update() override;

    static void describe(TypeBuilder<Animator>& t);

private:
    std::map<std::string, bool> values_;
    double playTime_ = 0;
    std::size_t nextEvent_ = 0;

    /// One posed part and where it rests, taken on the first frame tick.
    struct PosedPart {
        Ref<GameObject> object;
        Vec3 restEuler{0, 0, 0};
        Vec3 restPosition{0, 0, 0};
        bool moves = false;  // some pose of it has a position
    };
    void findParts();
    void pose(PosedPart& part, float dt);
    std::vector<PosedPart> parts_;
    bool partsKnown_ = false;
};

}  // namespace rs

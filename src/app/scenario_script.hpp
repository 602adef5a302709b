// A scenario file read into steps: one step per command line, checked against the component
// registry before anything runs, so a typo is reported before the first frame.
#pragma once

#include <charconv>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/registry.hpp"

namespace railsite {

/// What a step does (doing commands) or checks (expectations).
enum class Op {
    StoreSet, Load, Run, Frames, Step, Press, Hold, Release, Slide, Call, Set, SetClass, Show, Hide,
    Enable, Disable, PlaceAt, PlaceOn, TimeScale, KeyBack, Restart, Kill, Mark,
    Drive, DriveTo, Brake, Tilt, Crouch, Walk, WalkTo, Look, Touch, Untouch, Volume, ControlStyle,
    ExpectShown, ExpectHidden, ExpectMissing, ExpectText, ExpectInteractable, ExpectEnabled, ExpectField,
    ExpectClass, ExpectPosition, ExpectAngles, ExpectColor, ExpectStore, ExpectStoreAbsent, ExpectScene,
    ExpectTimeScale, ExpectAudio, ExpectPlaying, ExpectConsole, ExpectNoConsole, ExpectEvent, ExpectNoEvent,
    ExpectEvents, ExpectAds, ExpectFault, ExpectNoFault, ExpectQuit, ExpectUrl,
    ExpectOwnShown, ExpectOwnHidden, ExpectFollower, ExpectAnimator, ExpectVolume, ExpectControlStyle,
    ExpectSound, ExpectNoSound, ExpectNoQuit,
};

/// What `expect follower PATH ...` looks at.
enum class FollowerCheck { On, Off, Paused, Unpaused, Speed };

/// One command line, with its words already checked and converted.
struct Step {
    int line = 0;
    /// The command as written (without its comment), for the trace.
    std::string text;
    Op op = Op::Mark;
    /// Object path of the command, and the second one of `place ... on OTHER`.
    std::string path, other;
    /// Scene name, store key, expected text, or the expected value of a field.
    std::string word;
    /// `load 2`, `restart 1`: a build index instead of a name.
    std::optional<int> sceneIndex;
    const rs::ComponentType* type = nullptr;
    const rs::FieldInfo* field = nullptr;
    const rs::MethodInfo* method = nullptr;
    rs::MethodArg arg;
    /// The value of `set`, as content would write it.
    nlohmann::json value;
    /// Seconds, frames, coordinates, colour channels, a store value.
    std::vector<double> numbers;
    /// The list of `expect events` / `expect ads`.
    std::vector<std::string> words;
    std::optional<double> tolerance;
    /// `drive ... for SECONDS`: play that long, then let go.
    std::optional<double> duration;
    /// `expect console "LINE" 2`: exactly that many times.
    std::optional<long> count;
    /// true/false of interactable, enabled, playing, paused, key back down.
    bool flag = false;
    /// `expect events in order ...`: these in this order, others may come between.
    bool inOrder = false;
    FollowerCheck follower = FollowerCheck::On;
    /// `at T expect ...`: checked on the first frame at or after game time T.
    std::optional<double> atTime;
};

/// The most frames one `run` or `frames` plays: a typo must not keep the runner busy for days.
constexpr long kMostFrames = 10'000'000;
/// The highest time scale: each frame runs scale × frame length / 0.02 physics ticks.
constexpr double kMostTimeScale = 100;
/// `drive to` / `walk to`: how close counts as there, and how long a try may take.
constexpr double kDefaultReach = 1.5;
constexpr double kDefaultReachTimeout = 60;

/// A malformed line: the message says what is wrong with it.
struct ScenarioSyntaxError {
    int line;
    std::string message;
};

/// The steps of one file, or every malformed line in it.
struct ParsedScenario {
    std::vector<Step> steps;
    std::vector<ScenarioSyntaxError> errors;
};

/// A finite number written exactly as `s` (the whole word), or nothing.
std::optional<double> asNumber(const std::string& s);

/// A whole number of type I written exactly as `s`, or nothing.
template <class I>
std::optional<I> asWhole(const std::string& s) {
    I v = 0;
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, v);
    if (ec != std::errc() || p != end) return std::nullopt;
    return v;
}

/// " (did you mean 'X'?)" when one candidate is close to the word, else "".
std::string closestHint(const std::string& word, const std::vector<std::string>& candidates);

/// Reads scenario text. Every line is checked; malformed ones are collected, not thrown.
ParsedScenario parseScenario(const std::string& text);

}  // namespace railsite

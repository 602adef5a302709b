// The engine: owns the loaded scene, game time, timed sequences and delayed calls, and the
// services; runs one frame at a time.
//
// One frame, in this order (Engine::frame is the only place this order lives):
//   1. creation-time set-up (start) of components that have not had it yet;
//   2. physics ticks: as many fixed 0.02 s steps of scaled time as have built up; each runs
//      the physics-tick hooks, the physics step, then trigger and collision reports;
//   3. start of components switched on during the physics ticks; frame ticks (update);
//   4. timed sequences and delayed calls that have come due, earliest first;
//   5. late frame ticks;
//   6. the scene load requested during the frame, if any: the old scene's objects are hidden
//      and destroyed (their hooks run), the new scene's objects are created, the early
//      creation phase (awake) and shown hooks run for every shown object, then creation-time
//      set-up for all of them; class-wide values are kept;
//   7. objects destroyed during the frame are removed.
// Rendering follows, outside the engine. At time scale 0, frame ticks go on with delta
// time 0, and no physics tick runs and no wait ends.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/audio.hpp"
#include "engine/component.hpp"
#include "engine/input.hpp"
#include "engine/physics.hpp"
#include "engine/scene.hpp"
#include "engine/sequence.hpp"
#include "engine/services.hpp"
#include "engine/store.hpp"
#include "engine/trace.hpp"

namespace rs {

struct MethodInfo;

/// A scene of the build: its name and the content file that describes it.
struct SceneEntry {
    std::string name;
    std::filesystem::path file;
};

/// Builds a scene from its content file; throws ContentError on a malformed file.
using SceneBuilder = std::function<std::unique_ptr<Scene>(Engine&, const SceneEntry&, int buildIndex)>;

/// A malformed content file: the message names the file and the place.
class ContentError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Engine {
public:
    struct Options {
        std::vector<SceneEntry> scenes;  // by build index
        SceneBuilder builder;
        std::filesystem::path saveDir;   // store, analytics log, settings
        bool echoConsole = true;         // debug console lines also go to stderr (repeats folded)
    };

    explicit Engine(Options options);
    ~Engine();
    Engine(const Engine&) = delete;

    /// Fixed length of a physics tick in scaled seconds.
    static constexpr float kPhysicsStep = 0.02f;

    /// Runs one frame of `realSeconds` of unscaled time (see the order above).
    void frame(float realSeconds);
    /// Loads a scene at once, outside a frame (program start, tests, the scenario runner).
    void loadSceneNow(const std::string& name);
    void loadSceneNow(int buildIndex);

    // --- time ---
    float deltaTime() const { return deltaTime_; }
    float unscaledDeltaTime() const { return unscaledDelta_; }
    float timeScale() const { return timeScale_; }
    void setTimeScale(float s) { timeScale_ = s < 0 ? 0 : s; }
    /// Scaled seconds since the run began.
    double time() const { return time_; }
    unsigned long frameCount() const { return frameCount_; }
    /// How far rendering is between the last physics tick and the next, 0 .. 1.
    float physicsBlend() const { return physicsAccumulator_ / kPhysicsStep; }

    // --- scenes ---
    /// Requests a load at the end of the frame. An unknown name or index is reported on the
    /// console and ignored.
    void requestLoad(const std::string& name);
    void requestLoad(int buildIndex);
    Scene* scene() const { return scene_.get(); }
    const std::vector<SceneEntry>& scenes() const { return options_.scenes; }
    /// Build index of a scene name, or -1.
    int sceneIndex(const std::string& name) const;
    /// Called after each scene load (the front end shows it, the runner traces it).
    std::function<void(Scene&)> onSceneLoaded;
    /// Called before a scene is built for a load (the front end lets go of what it kept for
    /// showing the scene before, so that the load does not come on top of it).
    std::function<void()> onSceneLoading;
    /// Progress of a pending load, for the loading bar: 0 before a load, 1 when done.
    bool loadPending() const { return pendingLoad_.has_value(); }

    // --- timed sequences and delayed calls ---
    void startSequence(Component& owner, Sequence s);
    void invoke(Component& owner, const std::string& method, float delay);
    /// Ends every run of the component's sequences (its object was hidden or destroyed).
    /// Costs in proportion to the runs the component has; the others keep their order.
    void endSequences(Component& owner);
    /// Drops the component's pending delayed calls (it was destroyed). Costs nothing for
    /// the calls of others: the dropped ones are left out when they come due, or swept all
    /// at once when they are half of what waits.
    void endDelayedCalls(Component& owner);
    std::size_t runningSequences() const;

    // --- faults ---
    /// Writes the one diagnostic line of a content fault caught in a handler.
    void reportFault(const Component& where, const char* handler, const std::exception& e);
    /// Calls a hook with the content-fault guard.
    template <class F>
    void guarded(Component& c, const char* handler, F&& f) {
        try {
            f();
        } catch (const std::exception& e) {
            reportFault(c, handler, e);
        }
    }

    // --- services ---
    ProgressStore& store() { return *store_; }
    /// Closes and reopens the store file (a new run of the program in the scenario runner).
    void reopenStore();
    Ads& ads() { return ads_; }
    Analytics& analytics() { return *analytics_; }
    AudioSystem& audio() { return audio_; }
    Input& input() { return input_; }
    Settings& settings() { return settings_; }
    LinkOpener& links() { return links_; }
    Trace& trace() { return trace_; }
    const std::filesystem::path& saveDir() const { return options_.saveDir; }
    /// Writes a line to the debug console: always to the trace, to stderr when the options
    /// say so. On stderr a line equal to the one before is not written again; the count of
    /// such repeats is written when a different line comes (or the engine ends).
    void debugLog(const std::string& line);
    void quit();
    bool quitRequested() const { return quit_; }
    /// Called when a component is switched on before its set-up has run, so the next frame
    /// looks for set-ups to run (frames skip that pass while nothing is waiting).
    void noteStartPending() { startsPending_ = true; }

    /// Run-wide mobile control style of the vehicle controller: touch 0, tilt 1, steering 2.
    int controlStyle = 0;

private:
    struct Run {
        Sequence::Handle handle;
        Component* owner;
        double due;
        double ready;  // the due time less the float slack of the wait
        unsigned long order;
        bool cancelled = false;
        bool executing = false;
        bool listed = true;  // still in its owner's list of runs
    };
    // A run or call that is due, by its place in runs_ or dueCalls_ (its due time and order
    // are read from there: the list of what is due stays small).
    struct Due {
        std::uint32_t index;
        bool call;
    };
    struct Call {
        Component* owner;
        std::shared_ptr<Liveness> life;
        const MethodInfo* method;  // found when asked: the class's methods are fixed once registered
        double due;
        double ready;
        unsigned long order;
        std::uint32_t round;  // the owner's round of calls it was asked in
    };

    void runPendingStarts();
    void physicsTick();
    void dispatchContacts();
    void runDue();
    void resume(std::size_t runIndex);
    void unlistRun(Run& r);
    void compactRuns();
    /// Whether a delayed call is still to run: its owner is there and has not had its
    /// calls ended since it was asked.
    static bool callLive(const Call& c) { return c.life->alive && c.owner->callRound_ == c.round; }
    void sweepCalls();
    void performLoad();
    void loadEntry(int index);
    void forEachEnabled(int listIndex, void (Component::*hook)(), const char* name);

    Options options_;
    std::optional<std::string> lastEcho_;  // the last console line written to stderr
    unsigned long echoRepeats_ = 0;        // times it came again since
    void flushEchoRepeats();
    std::unique_ptr<Scene> scene_;
    std::unique_ptr<ProgressStore> store_;
    Trace trace_;
    Ads ads_{trace_};
    std::unique_ptr<Analytics> analytics_;
    AudioSystem audio_;
    Input input_;
    Settings settings_;
    LinkOpener links_{trace_};

    float timeScale_ = 1;
    float deltaTime_ = 0;
    float unscaledDelta_ = 0;
    double time_ = 0;
    float physicsAccumulator_ = 0;
    unsigned long frameCount_ = 0;
    bool quit_ = false;
    std::optional<int> pendingLoad_;

    // Runs and calls in the order they were scheduled. Ended runs leave an empty place
    // (deadRuns_ counts them) and ended calls stay until they come due (deadCalls_ counts
    // those known): the lists are closed up in one pass once half of them is empty, so
    // ending many costs each one once and the rest keep their order.
    std::vector<Run> runs_;
    std::vector<Call> calls_;
    std::size_t deadRuns_ = 0;
    std::size_t deadCalls_ = 0;
    // No run is ready before the first time, and no call before the second (bounds kept as
    // they are scheduled), so that a frame with nothing due does not look through them all,
    // and a frame with only calls due (or only runs) does not look through the others.
    double nextRunReady_ = 0;
    double nextCallReady_ = 0;
    std::vector<Due> due_, dueMerged_;
    std::vector<Call> dueCalls_;
    unsigned long order_ = 0;
    int resumeDepth_ = 0;
    bool inScheduler_ = false;
    bool startsPending_ = false;
    std::vector<ContactEvent> contacts_;
};

}  // namespace rs

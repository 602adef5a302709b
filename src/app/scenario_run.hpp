// Playing the steps of one scenario file against a fresh run of the engine, and the printed
// trace of what happened.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/scenario_script.hpp"
#include "app/widget_input.hpp"
#include "engine/content.hpp"
#include "engine/engine.hpp"

namespace railsite {

/// Everything the runner prints, in the order it happens.
class ScenarioOutput {
public:
    ScenarioOutput(std::ostream& out, bool quiet) : out_(out), quiet_(quiet) {}
    /// `[   1.020] event   User_ENTERED_GAMEPLAY` (not when quiet).
    void traceEntry(const rs::TraceEntry& e);
    /// `[   3.020] > press Canvas/Message/Got_It` (not when quiet).
    void command(double time, const std::string& text);
    /// A line only the full trace shows (file headers, passes).
    void note(const std::string& line);
    /// A failure or a malformed file: always printed.
    void problem(const std::string& line);
    /// The closing `N passed, M failed`.
    void closing(int passed, int failed);

private:
    std::ostream& out_;
    bool quiet_;
};

class StderrRelay;

/// How a file ended.
enum class Outcome { Passed, Failed, Broken };

/// Where a scenario plays when it is watched (the window): each frame is played and shown by
/// the host, which also learns which engine to show. Left empty, frames play headless.
struct ScenarioHost {
    /// Plays one frame of `seconds` on the engine and shows it. Throwing ScenarioStopped ends
    /// the file (the window was closed).
    std::function<void(rs::Engine&, float seconds)> playFrame;
    /// The engine to show from now on (a new one after each restart); null while none runs.
    std::function<void(rs::Engine*)> show;
    /// Called once the file is over, with its last engine still running (to take a picture,
    /// or to hand the game over to the player).
    std::function<void(rs::Engine&, Outcome)> ended;
};

/// Thrown by a host to end a scenario early.
struct ScenarioStopped {
    std::string why;
};

/// One scenario file's run of the program: its engine (a new one after each restart), the
/// save folder it keeps, and the trace collected across restarts.
class ScenarioRun {
public:
    ScenarioRun(const rs::ContentLoader& loader, std::vector<rs::SceneEntry> scenes,
                std::filesystem::path saveDir, std::string fileName, ScenarioOutput& out, ScenarioHost host = {});
    ~ScenarioRun();
    ScenarioRun(const ScenarioRun&) = delete;

    /// Plays the steps up to the first failed expectation or step that cannot be carried out.
    Outcome play(const std::vector<Step>& steps);

private:
    Outcome playSteps(const std::vector<Step>& steps, StderrRelay& relay);
    void closeQuietly();
    void startEngine();
    void endEngine(bool ending);
    void restart(const Step& s, bool killed);
    void loadScene(const Step& s, bool defaultToFirst);
    void perform(const Step& s);
    /// One frame, with the player's hands written into the engine's input first.
    void playFrame();
    void writeHands();
    /// Plays frames of the frame length for that much unscaled time (as `run` counts).
    void playFor(double seconds);
    void driveTo(const Step& s);
    /// `set`, `show`, `hide`, `enable`, `disable` on objects of the scene `scene`.
    void applyTo(rs::Scene& scene, const Step& s);
    /// The start state given before the first load, applied to a scene just built.
    void applyStartState(rs::Scene& scene);
    /// Checks the `at T` expectations whose time has come.
    void checkDue();
    void walkTo(const Step& s);
    /// Counts frames at time scale 0; true once they make half a second.
    bool gameStopped(double& stoppedFor) const;
    void check(const Step& s);

    rs::Scene& scene() const;
    rs::GameObject& object(const std::string& path) const;
    rs::GameObject* liveObject(const std::string& path) const;
    rs::GameObject& expectedObject(const std::string& path, const std::string& want) const;
    rs::Component* componentOf(rs::GameObject& o, const rs::ComponentType& type) const;
    rs::Component& component(rs::GameObject& o, const rs::ComponentType& type) const;
    std::vector<const rs::TraceEntry*> sinceMark(const char* kind) const;

    rs::ContentLoader loader_;
    std::vector<rs::SceneEntry> scenes_;
    std::filesystem::path saveDir_;
    std::string fileName_;
    ScenarioOutput& out_;
    ScenarioHost host_;
    std::unique_ptr<rs::Engine> engine_;
    std::vector<rs::TraceEntry> log_;  // every entry of every run of this file
    std::size_t mark_ = 0;
    float frameStep_ = 0.02f;
    /// Start state: steps given while no scene was loaded, for the next scene built.
    std::vector<const Step*> startState_;
    /// `at T` expectations waiting for their time, in the order given.
    std::vector<const Step*> due_;

    /// What the scenario's hands hold, written into the input before every frame, as the
    /// window writes its keys: pedals and wheel, the device's tilt, and the two sticks.
    struct Hands {
        float throttle = 0;
        float steering = 0;
        bool brake = false;
        float tilt = 0;
        bool crouch = false;
        glm::vec2 walk{0};
        glm::vec2 look{0};
    };
    Hands hands_;
    /// The scenario's one finger on the screen (`touch`), routed as the window routes fingers.
    WidgetInput fingers_;
    std::optional<glm::vec2> finger_;
};

}  // namespace railsite

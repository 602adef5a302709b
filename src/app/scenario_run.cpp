// Playing scenario steps: the engine's runs (restart, kill), doing commands through the
// component registry, and expectations compared with what was seen.
#include "app/scenario_run.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <sstream>

#include "engine/audio.hpp"
#include "engine/character.hpp"
#include "engine/class_value.hpp"
#include "engine/animation.hpp"
#include "engine/path_follower.hpp"
#include "engine/physics.hpp"
#include "engine/vehicle.hpp"
#include "engine/rendering.hpp"
#include "engine/ui.hpp"

namespace railsite {

namespace {

// A step that cannot be carried out as written (exit status 2). `step`, when set, is the
// line it belongs to, if not the one running (start state, a timed expectation).
struct StepError {
    // Printed after the step's own text, so it reads as a continuation such as "has passed
    // already". ContentFault, ContentError and other exceptions are turned into this type inside
    // playSteps, which leaves one place that reports them.
    std::string message;
    const Step* step = nullptr;
};

// An expectation that did not hold (exit status 1).
struct Mismatch {
    // Phrases rather than sentences: playSteps joins the two as "expected X — saw Y", so neither
    // starts with a capital or ends with a full stop.
    std::string expected;
    std::string saw;
    const Step* step = nullptr;
};

// Engines of killed runs. A killed process never closes its store or runs ending hooks, so
// the old engine is deliberately never destroyed: its destructor would do both. Kept
// reachable here so leak checkers do not report it.
std::vector<rs::Engine*>& killedEngines() {
    // The vector itself is also allocated and left alone, so it is not torn down with the other
    // statics and still points at the engines when a leak check runs at exit.
    static auto* engines = new std::vector<rs::Engine*>();
    return *engines;
}

std::string inQuotes(const std::string& s) { return "\"" + s + "\""; }

// An empty list becomes the word none without quotes, so it cannot be mistaken for one item called
// "none". Two items a and b give "a" "b".
std::string quotedList(const std::vector<std::string>& items) {
    if (items.empty()) return "none";
    std::string out;
    for (auto& i : items) out += (out.empty() ? "" : " ") + inQuotes(i);
    return out;
}

// "3 times", "1 time"; with a noun first when given ("2 requests to quit").
std::string timesText(const std::string& noun, long n) {
    if (!noun.empty()) return std::to_string(n) + " " + noun;
    return std::to_string(n) + (n == 1 ? " time" : " times");
}

// Joined by single blanks, the same form blankSeparated takes apart again.
std::string numbers(std::initializer_list<double> values) {
    std::string out;
    for (double v : values) out += (out.empty() ? "" : " ") + rs::formatNumber(v);
    return out;
}

// Splits on any run of white space, so leading, trailing and doubled blanks leave no empty words.
// A blank string gives an empty list.
std::vector<std::string> blankSeparated(const std::string& s) {
    std::istringstream in(s);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// Expected and seen values agree: numbers as numbers (word by word, for vectors), within
// the tolerance when one is given, else on their printed form; whole numbers exactly, as
// the six digits of the printed form would hide a difference in large ones; texts exactly.
bool sameValue(const std::string& want, const std::string& seen, std::optional<double> tol) {
    const auto a = blankSeparated(want), b = blankSeparated(seen);
    // Needs the same number of words on both sides and at least one. Two empty strings are
    // therefore compared as texts, and "1 2" against "1 2 3" falls through to the text comparison
    // and fails there.
    bool numeric = !a.empty() && a.size() == b.size();
    for (std::size_t i = 0; numeric && i < a.size(); ++i) numeric = asNumber(a[i]) && asNumber(b[i]);
    // A tolerance has meaning for numbers only, so with one given, texts do not agree even when
    // they are identical.
    if (!numeric) return !tol && want == seen;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Dereferencing is allowed here because the loop above has already parsed each word of
        // both sides.
        const double x = *asNumber(a[i]), y = *asNumber(b[i]);
        if (tol) {
            // The small addition lets a difference exactly at the tolerance pass in spite of
            // rounding. For 1.1 against 1.0 within 0.1 the subtraction gives slightly more than
            // 0.1, which a bare comparison would refuse.
            if (std::fabs(x - y) > *tol + 1e-9) return false;
        } else if (auto wx = asWhole<long long>(a[i]), wy = asWhole<long long>(b[i]); wx && wy) {
            if (*wx != *wy) return false;
        } else if (rs::formatNumber(x) != rs::formatNumber(y)) {
            return false;
        }
    }
    return true;
}

// The scenario's finger among the window's pointers.
constexpr WidgetInput::PointerId kScenarioFinger = 1;

// Angles are the same on the circle: 359.995 and 0 are 0.005 apart.
double angleApart(double a, double b) {
    // fmod folds away whole turns, then the shorter way round is taken: 350 and 10 are 340 apart,
    // so the result is 20, and 270 against -90 gives 360, which folds to 0.
    const double d = std::fmod(std::fabs(a - b), 360.0);
    return std::min(d, 360.0 - d);
}

// Resolves the paths and materials of a `set` value in the loaded scene; a fault ends the step.
class StepFieldContext : public rs::FieldContext {
public:
    // The scene may be null, since a class value can be set before any scene is loaded. The
    // pointer is borrowed, and the context is meant to live only as long as the one set call.
    explicit StepFieldContext(rs::Scene* scene) : scene_(scene) {}

    rs::GameObject* resolve(const std::string& path) override {
        // With no scene the lookup is skipped and the same fault is raised, with a remark that
        // none is loaded. Null is returned after the fault, so the caller has to read firstFault()
        // once the set is done.
        rs::GameObject* o = scene_ ? scene_->findPath(path) : nullptr;
        if (!o) fault("refers to \"" + path + "\", which is not in the scene" + (scene_ ? "" : " (none is loaded)"));
        return o;
    }
    const rs::Material* material(const std::string& name) override {
        if (scene_) {
            auto it = scene_->materials.find(name);
            // Points into the scene's own material table, so it must not be used after that scene
            // is gone.
            if (it != scene_->materials.end()) return &it->second;
        }
        fault("names the material \"" + name + "\", which the scene does not define");
        return nullptr;
    }
    void fault(const std::string& message) override {
        // Later faults are dropped: a step can report one message, and the earliest is the one
        // kept. An empty string is the sign for no fault, so messages must not be empty.
        if (first_.empty()) first_ = message;
    }
    void checkBinding(const rs::Binding& b) override {
        // GameObject is handled before the registry lookup because it is not looked up there as a
        // component type. Its one accepted binding is SetActive holding a bool.
        if (b.component == "GameObject") {
            if (b.method != "SetActive" || !std::holds_alternative<bool>(b.arg))
                fault("a GameObject binding offers only SetActive with a true/false \"arg\"");
            return;
        }
        const rs::ComponentType* t = rs::Registry::get().find(b.component);
        if (!t) return fault("binds to the unknown component \"" + b.component + "\"");
        if (!t->method(b.method)) fault("binds to \"" + b.component + "." + b.method + "\", which is not a public method");
    }
    /// The first fault, or "" when the value was taken.
    const std::string& firstFault() const { return first_; }

private:
    rs::Scene* scene_;
    std::string first_;
};

}  // namespace

// While a file runs, the engine's own stderr lines are held back: those that repeat a trace
// entry (content faults) are already printed there; any other line goes on to stderr.
class StderrRelay {
public:
    // From here on std::cerr writes into held_. The old buffer is kept both for restoring it and
    // for writing the lines that are let through.
    StderrRelay() : saved_(std::cerr.rdbuf(held_.rdbuf())) {}
    ~StderrRelay() {
        // The old buffer goes back first, because held_ is about to be destroyed and std::cerr
        // must not keep pointing at it.
        std::cerr.rdbuf(saved_);
        // With an empty log no line counts as repeated, so whatever is still held goes out in
        // full. This is how stderr lines get out when startEngine throws in play, before any step
        // has forwarded them.
        forward({}, 0);
    }
    // Called by playSteps after each step. `from` is the log's size before the step, so a line is
    // compared only with trace entries that this step added.
    void forward(const std::vector<rs::TraceEntry>& log, std::size_t from) {
        const std::string text = held_.str();
        // Emptied at once so that a line is forwarded at most once, by the step during which it
        // was written.
        held_.str("");
        if (text.empty()) return;
        // A stream of its own over the saved buffer is needed: std::cerr still leads to held_, so
        // writing there would only hold the line back again.
        std::ostream real(saved_);
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) {
            bool repeated = false;
            for (std::size_t i = from; i < log.size() && !repeated; ++i)
                repeated = line == log[i].text || line == "railsite: " + log[i].text;
            if (!repeated) real << line << "\n";
        }
        real.flush();
    }

private:
    // Must be declared before saved_. Members are built in this order, and the initialiser of
    // saved_ already uses held_'s buffer.
    std::ostringstream held_;
    std::streambuf* saved_;
};

// --- output ---------------------------------------------------------------------------

namespace {
std::string stamp(double time) {
    char buf[32];
    // Eight places with three decimals keep the columns level: 12.5 becomes "[  12.500] ".
    // snprintf cuts off anything longer than the buffer.
    std::snprintf(buf, sizeof buf, "[%8.3f] ", time);
    return buf;
}
}  // namespace

void ScenarioOutput::traceEntry(const rs::TraceEntry& e) {
    if (quiet_) return;
    std::string kind = e.kind;
    // Short kinds are padded to seven characters so that the texts line up below each other; a
    // longer kind is printed whole and only shifts its own line.
    if (kind.size() < 7) kind.resize(7, ' ');
    out_ << stamp(e.time) << kind << " " << e.text << "\n";
}

void ScenarioOutput::command(double time, const std::string& text) {
    if (!quiet_) out_ << stamp(time) << "> " << text << "\n";
}

void ScenarioOutput::note(const std::string& line) {
    if (!quiet_) out_ << line << "\n";
}

// Printed even when the output is quiet, unlike the trace, the commands and the notes. endl
// flushes, so the verdict is out before anything that follows.
void ScenarioOutput::problem(const std::string& line) { out_ << line << std::endl; }

void ScenarioOutput::closing(int passed, int failed) {
    out_ << passed << " passed, " << failed << " failed" << std::endl;
}

// --- the runs of the program ----------------------------------------------------------

ScenarioRun::ScenarioRun(const rs::ContentLoader& loader, std::vector<rs::SceneEntry> scenes,
                         std::filesystem::path saveDir, std::string fileName, ScenarioOutput& out, ScenarioHost host)
    : loader_(loader), scenes_(std::move(scenes)), saveDir_(std::move(saveDir)), fileName_(std::move(fileName)),
      out_(out), host_(std::move(host)) {}

// Covers the ways out that skip the call at the end of play, such as an exception from the host or
// the early return when the start fails. After a normal play engine_ is already empty and this
// does nothing.
ScenarioRun::~ScenarioRun() { closeQuietly(); }

void ScenarioRun::closeQuietly() {
    // The scenario is over: the last run ends as closing the program would, unprinted.
    if (!engine_) return;
    // The host must let go of the engine before it is destroyed below, or it would keep a pointer
    // to a dead one.
    if (host_.show) host_.show(nullptr);
    // Destroying the engine runs the scene's ending hooks, which may still add trace entries.
    // Without this they would be logged and printed after the scenario's result.
    engine_->trace().sink = nullptr;
    engine_.reset();
}

void ScenarioRun::startEngine() {
    // Class values are kept outside the engine, so replacing engine_ alone would carry those of
    // the last run into the new one.
    rs::ClassValues::resetAll();
    // The builder below captures this copy by value, so it carries its own loader for as long as
    // the engine keeps the builder.
    const rs::ContentLoader loader = loader_;
    // Like the loader's own builder, but content faults go only to the trace, which is printed.
    rs::SceneBuilder build = [this, loader](rs::Engine& e, const rs::SceneEntry& entry, int index) {
        std::vector<rs::ContentIssue> issues;
        auto scene = loader.build(e, entry, index, issues);
        // Each issue becomes a "fault" entry, which is the kind that ExpectFault and ExpectNoFault
        // count.
        for (auto& i : issues) e.trace().add("fault", i.text());
        // Before any creation hook runs: the start state given before the first load.
        if (scene && !startState_.empty()) applyStartState(*scene);
        return scene;
    };
    // The scene list and the save folder are passed on without moving them, because every restart
    // builds another engine from the same two.
    engine_ = std::make_unique<rs::Engine>(rs::Engine::Options{scenes_, std::move(build), saveDir_, false});
    engine_->trace().sink = [this](const rs::TraceEntry& e) {
        // log_ is kept across restarts, so expectations since a mark can span several runs.
        // Growing it may move the entries, which limits how long the pointers from sinceMark may
        // be held.
        log_.push_back(e);
        out_.traceEntry(e);
    };
    // Done last, so the host is given an engine whose trace is already connected.
    if (host_.show) host_.show(engine_.get());
}

void ScenarioRun::endEngine(bool ending) {
    // The host lets go first in both cases: after this the engine is either destroyed or set aside
    // for good.
    if (host_.show) host_.show(nullptr);
    if (!ending) {
        // The process dies here: nothing more of the old run is seen.
        engine_->trace().sink = nullptr;
        // release() gives up ownership without running the destructor, which is the whole
        // difference between a kill and a normal ending. Either way engine_ is empty afterwards,
        // and startEngine has to follow before any other use.
        killedEngines().push_back(engine_.release());
        return;
    }
    engine_.reset();  // the scene's ending hooks run, then the store is closed
}

void ScenarioRun::restart(const Step& s, bool killed) {
    // A timed expectation belongs to the run it was written for, so one still waiting when that
    // run ends has failed. This is checked before endEngine because the message needs the old
    // engine's clock.
    if (!due_.empty())
        throw Mismatch{"game time to reach " + rs::formatNumber(*due_.front()->atTime) + " s",
                       "this run end at " + rs::formatNumber(engine_->time()) + " s", due_.front()};
    endEngine(!killed);
    // The new run's input starts afresh: nothing is held, no finger is on the screen.
    hands_ = Hands{};
    fingers_ = WidgetInput{};
    // finger_ and fingers_ go together. Were finger_ left set, the next Touch would be sent as a
    // move of a pointer that the fresh WidgetInput has not seen go down.
    finger_.reset();
    startEngine();
    // The step may name the scene to begin with; without a name the first of the build is loaded.
    // The frame step and the mark are not reset, so they carry over into the new run.
    loadScene(s, true);
}

void ScenarioRun::loadScene(const Step& s, bool defaultToFirst) {
    try {
        // The choices are tried in order: no word, then a scene of that name, then a build index.
        // A scene actually named "2" is therefore found by name before 2 is taken as an index.
        if (s.word.empty() && defaultToFirst) {
            engine_->loadSceneNow(0);
        } else if (engine_->sceneIndex(s.word) >= 0) {
            engine_->loadSceneNow(s.word);
        } else if (s.sceneIndex) {
            // Valid indexes run from 0 to one below the count: in a build of three scenes, 3 is
            // refused.
            if (*s.sceneIndex < 0 || *s.sceneIndex >= static_cast<int>(scenes_.size()))
                throw StepError{"no scene has build index " + s.word + " (the build has " +
                                std::to_string(scenes_.size()) + ", from 0)"};
            engine_->loadSceneNow(*s.sceneIndex);
        } else {
            std::vector<std::string> names;
            for (auto& e : scenes_) names.push_back(e.name);
            throw StepError{"no scene named " + inQuotes(s.word) + " in the build (it has " + quotedList(names) + ")"};
        }
    } catch (const rs::ContentError& e) {
        // Only content errors are reworded here. A StepError thrown above, or by the start state
        // while the scene is being built, is of another type and passes through unchanged.
        throw StepError{std::string("the scene could not be loaded: ") + e.what()};
    }
}

Outcome ScenarioRun::play(const std::vector<Step>& steps) {
    // The block below limits how long stderr is held back: it is restored before the host is
    // called and before the engine is closed.
    Outcome outcome = Outcome::Broken;
    {
        StderrRelay relay;
        try {
            startEngine();
        } catch (const std::exception& e) {
            out_.problem(fileName_ + ": the program could not start: " + e.what());
            // Leaving here destroys the relay, which lets the engine's held stderr lines out after
            // the message above.
            return Outcome::Broken;
        }
        outcome = playSteps(steps, relay);
    }
    // What the file left running, for the host to show on (its own lines go out as they come).
    if (host_.ended && engine_) {
        // Whatever the host goes on to play is no longer part of the scenario, so it is neither
        // logged nor printed as such.
        engine_->trace().sink = nullptr;
        try {
            // The outcome is already settled and is only handed over. A ScenarioStopped thrown
            // here just ends the showing and does not change the result.
            host_.ended(*engine_, outcome);
        } catch (const ScenarioStopped&) {
        }
    }
    closeQuietly();
    return outcome;
}

Outcome ScenarioRun::playSteps(const std::vector<Step>& steps, StderrRelay& relay) {
    const auto where = [this](const Step& s) { return fileName_ + ":" + std::to_string(s.line) + ": "; };
    // After the last line, a timed expectation still waiting never saw its time.
    const Step end;
    // Runs one turn more than there are steps. On that last turn s is the empty `end` step, and
    // the only thing done is to look for timed expectations that were never reached.
    for (std::size_t i = 0; i <= steps.size(); ++i) {
        const Step& s = i < steps.size() ? steps[i] : end;
        // Marks where this step's trace entries begin, for sorting out repeated stderr lines
        // afterwards.
        const std::size_t logBefore = log_.size();
        if (i < steps.size()) out_.command(engine_->time(), s.text);
        try {
            // The inner try narrows everything down to Mismatch or StepError, and the outer one
            // reports them. Those two are not std::exceptions, so without their own rethrowing
            // handlers the final catch-all would replace their messages.
            try {
                if (i == steps.size()) {
                    if (!due_.empty())
                        throw Mismatch{"game time to reach " + rs::formatNumber(*due_.front()->atTime) + " s",
                                       "the file end at " + rs::formatNumber(engine_->time()) + " s", due_.front()};
                } else if (s.atTime) {
                    // The slack of a millionth of a second allows for rounding in the summed frame
                    // times: "at 2" is still accepted when the clock reads 2.0000005.
                    if (engine_->time() > *s.atTime + 1e-6)
                        throw StepError{"game time " + rs::formatNumber(*s.atTime) + " s has passed already (it is " +
                                        rs::formatNumber(engine_->time()) + " s)"};
                    // Only the address is kept. The steps belong to the caller of play and stay in
                    // place until this function returns.
                    due_.push_back(&s);
                    // Checked at once in case its time is exactly now; otherwise it stays in due_,
                    // and playFrame looks at it after each frame.
                    checkDue();
                } else if (s.op >= Op::ExpectShown) {
                    // Which steps come here rests on the order of the Op values: ExpectShown has
                    // to be the first expectation, with all commands before it.
                    check(s);
                } else {
                    perform(s);
                }
            } catch (const rs::ContentFault& e) {
                throw StepError{e.what()};
            } catch (const rs::ContentError& e) {
                throw StepError{e.what()};
            } catch (const std::exception& e) {
                throw StepError{std::string("stopped by an unexpected error: ") + e.what()};
            } catch (const Mismatch&) {
                // Rethrown as it is, so that `throw;` keeps the step a timed expectation has
                // recorded in it.
                throw;
            } catch (const StepError&) {
                throw;
            } catch (const ScenarioStopped& e) {
                throw StepError{"stopped: " + e.why};
            } catch (...) {
                throw StepError{"stopped by an unexpected error"};
            }
        } catch (const Mismatch& m) {
            // Held lines are let out before the verdict, so what the engine wrote during the step
            // stands above the line reporting it.
            relay.forward(log_, logBefore);
            // A timed expectation fails while some later step is playing frames. Its own step is
            // then set in m, so the line reported is that of the expectation and not of the step
            // that was running.
            out_.problem("FAIL " + where(m.step ? *m.step : s) + "expected " + m.expected + " \u2014 saw " + m.saw);
            return Outcome::Failed;
        } catch (const StepError& e) {
            relay.forward(log_, logBefore);
            // As with a mismatch, the step recorded in the error wins over the running one: a bad
            // start-state line is reported at its own place, not at the load that applied it.
            const Step& at = e.step ? *e.step : s;
            out_.problem(where(at) + at.text + ": " + e.message);
            return Outcome::Broken;
        }
        relay.forward(log_, logBefore);
    }
    return Outcome::Passed;
}

// --- finding things -------------------------------------------------------------------

rs::Scene& ScenarioRun::scene() const {
    if (!engine_->scene()) throw StepError{"no scene is loaded yet (start with load SCENE)"};
    return *engine_->scene();
}

rs::GameObject* ScenarioRun::liveObject(const std::string& path) const {
    rs::GameObject* o = scene().findPath(path);
    // Looks up through all parents, because an object below one that is being destroyed is going
    // away too. Such objects count as missing although findPath still returns them.
    for (rs::GameObject* p = o; p; p = p->parent())
        if (p->destroyPending()) return nullptr;
    return o;
}

namespace {
// Why a path finds nothing: the first name along it that is not there, with a near name.
std::string whereLost(const rs::Scene& scene, const std::string& path) {
    const std::vector<std::unique_ptr<rs::GameObject>>* level = &scene.roots();
    const rs::GameObject* parent = nullptr;
    // A leading slash is skipped, so "/A/B" and "A/B" are explained alike.
    std::size_t start = !path.empty() && path[0] == '/' ? 1 : 0;
    // For "A/B" the pieces start at 0 and 2, then start becomes 4, past the size of 3, and the
    // loop ends. Equality is let in so that an empty path or a trailing slash is still looked up,
    // as an empty name.
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        const std::string part = path.substr(start, end - start);
        const rs::GameObject* next = nullptr;
        std::vector<std::string> names;
        for (auto& o : *level) {
            names.push_back(o->name());
            // Among siblings of the same name the first is followed, while all names are gathered
            // for the hint about a near one.
            if (!next && o->name() == part) next = o.get();
        }
        if (!next)
            return (parent ? parent->path() + " has no child \"" : "the scene has no top-level object \"") + part +
                   "\"" + closestHint(part, names);
        if (next->destroyPending()) return next->path() + " is being destroyed";
        parent = next;
        level = &next->children();
        start = end + 1;
    }
    return "an object along it is being destroyed";
}
}  // namespace

// For commands: a missing object means the step cannot be carried out, so it throws StepError and
// the scenario ends as Broken. Expectations use expectedObject instead.
rs::GameObject& ScenarioRun::object(const std::string& path) const {
    if (rs::GameObject* o = liveObject(path)) return *o;
    throw StepError{"no object at " + path + " in scene " + scene().name() + ": " + whereLost(scene(), path)};
}

// For expectations: a missing object is an answer that differs from the one wanted, so it throws
// Mismatch and the scenario ends as Failed. `want` is the text of the whole expectation, used as
// the expected half.
rs::GameObject& ScenarioRun::expectedObject(const std::string& path, const std::string& want) const {
    if (rs::GameObject* o = liveObject(path)) return *o;
    throw Mismatch{want, "no object at " + path + " (" + whereLost(scene(), path) + ")"};
}

// Compares the registered type name exactly and returns the first match, or null. Expectations
// turn the null into a mismatch, while component() turns it into a step error.
rs::Component* ScenarioRun::componentOf(rs::GameObject& o, const rs::ComponentType& type) const {
    for (auto& c : o.components())
        if (c->typeName() == type.name) return c.get();
    return nullptr;
}

rs::Component& ScenarioRun::component(rs::GameObject& o, const rs::ComponentType& type) const {
    if (rs::Component* c = componentOf(o, type)) return *c;
    throw StepError{"the object " + o.path() + " carries no " + type.name};
}

// The pointers lead into log_ and hold only until the next trace entry is added, so callers use
// them up before any frame is played.
std::vector<const rs::TraceEntry*> ScenarioRun::sinceMark(const char* kind) const {
    std::vector<const rs::TraceEntry*> out;
    for (std::size_t i = mark_; i < log_.size(); ++i)
        if (log_[i].kind == kind) out.push_back(&log_[i]);
    return out;
}

namespace {
template <class T>
T& widget(rs::GameObject& o, const char* what) {
    // Found by C++ type rather than by registry name; `what` serves only the message for an object
    // that has none.
    if (T* t = o.getComponent<T>()) return *t;
    throw StepError{"the object " + o.path() + " is not a " + what};
}
}  // namespace

// --- doing ------------------------------------------------------------------------------

void ScenarioRun::perform(const Step& s) {
    switch (s.op) {
        case Op::StoreSet: engine_->store().setInt(s.word, static_cast<int>(s.numbers[0])); break;
        case Op::Load: loadScene(s, false); break;
        case Op::Run: {
            // Rounded up to whole frames, less a ten-thousandth of a frame for rounding. The step
            // is stored as a float, so 1 s at 0.02 divides to about 50.000001; without the
            // allowance that would play 51 frames instead of 50.
            const double frames = std::max(0.0, std::ceil(s.numbers[0] / frameStep_ - 1e-4));
            // Tested while the count is still a double, before it is converted to long for the
            // loop.
            if (frames > static_cast<double>(kMostFrames))
                throw StepError{"would play " + rs::formatNumber(frames) + " frames of " + rs::formatNumber(frameStep_) +
                                " s; at most " + std::to_string(kMostFrames) + " at a time"};
            for (long i = 0; i < static_cast<long>(frames); ++i) playFrame();
            break;
        }
        case Op::Frames:
            for (long i = 0; i < static_cast<long>(s.numbers[0]); ++i) playFrame();
            break;
        // Applies to the frames played from here on, and also to how many of them a given number
        // of seconds needs.
        case Op::Step: frameStep_ = static_cast<float>(s.numbers[0]); break;
        case Op::Press: widget<rs::Button>(object(s.path), "button").press(); break;
        case Op::Hold: widget<rs::HoldButton>(object(s.path), "hold button").pressDown(); break;
        case Op::Release: {
            rs::GameObject& o = object(s.path);
            // The wheel is looked for first, so on an object carrying both it is the wheel that is
            // let go and the hold button stays as it was.
            if (auto* wheel = o.getComponent<rs::SteeringWheel>()) wheel->letGo();
            else widget<rs::HoldButton>(o, "hold button or steering wheel").release();
            break;
        }
        case Op::Slide: {
            rs::GameObject& o = object(s.path);
            // A steering wheel is held turned to that share of its lock, as a finger keeps it.
            if (auto* wheel = o.getComponent<rs::SteeringWheel>()) {
                // The wheel stays held there through later frames until a Release step lets it go.
                wheel->holdAt(static_cast<float>(s.numbers[0]));
                break;
            }
            auto& slider = widget<rs::Slider>(o, "slider or steering wheel");
            // As for a player: a slider that is not shown or not movable does not move.
            if (slider.interactable && slider.isActiveAndEnabled()) slider.setValue(static_cast<float>(s.numbers[0]));
            break;
        }
        case Op::Call: {
            rs::Component& c = component(object(s.path), *s.type);
            // A content fault in the method is reported as for a call from content; the scenario goes on.
            engine_->guarded(c, s.method->name.c_str(), [&] { s.method->call(c, s.arg); });
            break;
        }
        case Op::SetClass: {
            // The scene may be null here: a class value needs no object, but a value that names a
            // path or a material will then report a fault.
            StepFieldContext ctx(engine_->scene());
            s.field->classSet(s.value, ctx);
            // The context only gathers faults and does not throw, so they have to be asked for
            // after the set, or a refused value would pass unnoticed.
            if (!ctx.firstFault().empty())
                throw StepError{s.type->name + "." + s.field->name + " (" + s.field->kind + ") " + ctx.firstFault()};
            break;
        }
        case Op::Set:
        case Op::Show:
        case Op::Hide:
        case Op::Enable:
        case Op::Disable:
            // Given before the first load, they are the start state of the scene built next.
            if (!engine_->scene()) startState_.push_back(&s);
            else applyTo(*engine_->scene(), s);
            break;
        case Op::Volume: engine_->audio().masterVolume = static_cast<float>(s.numbers[0]); break;
        case Op::ControlStyle: engine_->controlStyle = static_cast<int>(s.numbers[0]); break;
        case Op::PlaceAt:
            object(s.path).setPosition(rs::Vec3(static_cast<float>(s.numbers[0]), static_cast<float>(s.numbers[1]),
                                                static_cast<float>(s.numbers[2])));
            break;
        case Op::PlaceOn: {
            rs::GameObject& target = object(s.other);
            // Copies the position alone; rotation and scale of the moved object stay as they are.
            object(s.path).setPosition(target.position());
            break;
        }
        case Op::TimeScale: engine_->setTimeScale(static_cast<float>(s.numbers[0])); break;
        case Op::KeyBack: engine_->input().backKeyHeld = s.flag; break;
        case Op::Restart: restart(s, false); break;
        case Op::Kill: restart(s, true); break;
        // Nothing is deleted from the log. Expectations "since the mark" simply start reading at
        // this index.
        case Op::Mark: mark_ = log_.size(); break;
        case Op::Drive:
        case Op::Walk:
        case Op::Look: {
            const glm::vec2 v(static_cast<float>(s.numbers[0]), static_cast<float>(s.numbers[1]));
            // One setter for the three steps: for Drive x is the throttle and y the steering,
            // while Walk and Look take the pair as a stick position. It is used a second time
            // below to let go.
            const auto hold = [&](glm::vec2 value) {
                if (s.op == Op::Drive) {
                    hands_.throttle = value.x;
                    hands_.steering = value.y;
                } else {
                    (s.op == Op::Walk ? hands_.walk : hands_.look) = value;
                }
            };
            hold(v);
            // With a duration the value is held that long and then returned to zero. Without one
            // it stays, frame after frame, until another step changes it.
            if (s.duration) {
                playFor(*s.duration);
                hold(glm::vec2(0));
            }
            break;
        }
        case Op::Brake: hands_.brake = s.flag; break;
        case Op::Crouch: hands_.crouch = s.flag; break;
        case Op::Tilt: hands_.tilt = static_cast<float>(s.numbers[0]); break;
        case Op::DriveTo: driveTo(s); break;
        case Op::WalkTo: walkTo(s); break;
        case Op::Touch: {
            const glm::vec2 at(static_cast<float>(s.numbers[0]), static_cast<float>(s.numbers[1]));
            const ScreenLayout screen;
            // A finger already down moves there (a drag); otherwise it goes down there.
            if (finger_) fingers_.pointerMove(kScenarioFinger, at, screen);
            else fingers_.pointerDown(kScenarioFinger, at, drawnWidgets(scene()), screen);
            // Serves two purposes: being set means the finger is down, and its value is the place
            // where Untouch will lift it.
            finger_ = at;
            break;
        }
        case Op::Untouch:
            if (finger_) fingers_.pointerUp(kScenarioFinger, *finger_, ScreenLayout{});
            finger_.reset();
            break;
        default: throw StepError{"is not a command the runner knows how to do"};
    }
}

void ScenarioRun::applyTo(rs::Scene& scene, const Step& s) {
    // Works on the scene handed in rather than through liveObject, because the start state is
    // applied inside the builder, before the engine has been given the new scene. Objects being
    // destroyed count as missing here too.
    rs::GameObject* o = scene.findPath(s.path);
    for (rs::GameObject* p = o; p; p = p->parent())
        if (p->destroyPending()) o = nullptr;
    if (!o) throw StepError{"no object at " + s.path + " in scene " + scene.name() + ": " + whereLost(scene, s.path)};
    switch (s.op) {
        case Op::Set: {
            StepFieldContext ctx(&scene);
            s.field->set(component(*o, *s.type), s.value, ctx);
            if (!ctx.firstFault().empty())
                throw StepError{s.type->name + "." + s.field->name + " (" + s.field->kind + ") " + ctx.firstFault()};
            break;
        }
        // Sets the object's own flag; it can still be hidden by a parent, which is what
        // ExpectShown looks at.
        case Op::Show: o->setActive(true); break;
        case Op::Hide: o->setActive(false); break;
        case Op::Enable: component(*o, *s.type).setEnabled(true); break;
        case Op::Disable: component(*o, *s.type).setEnabled(false); break;
        default: break;
    }
}

void ScenarioRun::applyStartState(rs::Scene& scene) {
    // Taken out before anything is applied, so the start state is used for one scene only and
    // later loads begin plain. The clear() is needed because a moved-from vector has no guaranteed
    // content.
    const auto steps = std::move(startState_);
    startState_.clear();
    for (const Step* s : steps) {
        try {
            applyTo(scene, *s);
        } catch (StepError& e) {
            // The error is caught by reference, so the change is made in the exception itself and
            // `throw;` passes the altered one on.
            e.message = "(start state of scene " + scene.name() + ") " + e.message;
            e.step = s;
            throw;
        } catch (const rs::ContentFault& e) {
            throw StepError{std::string("(start state of scene ") + scene.name() + ") " + e.what(), s};
        }
    }
}

void ScenarioRun::checkDue() {
    const double now = engine_->time();
    // The index advances only past entries that are still waiting. Erasing moves the next one into
    // place i, so advancing then would skip it.
    for (std::size_t i = 0; i < due_.size();) {
        const Step* s = due_[i];
        // Due once the clock is within a millionth of the time: for 1.5 s a clock reading
        // 1.4999995 is enough, so rounding does not delay the check by a frame.
        if (now + 1e-6 < *s->atTime) {
            ++i;
            continue;
        }
        // Removed before the check, so it is looked at exactly once. The step itself belongs to
        // the scenario's list, and s stays valid.
        due_.erase(due_.begin() + static_cast<std::ptrdiff_t>(i));
        out_.command(now, s->text);
        try {
            check(*s);
        } catch (Mismatch& m) {
            // The time is added to the message because by now another step is running, and the
            // step is recorded so that playSteps can name the right line.
            m.expected += " at " + rs::formatNumber(*s->atTime) + " s";
            m.step = s;
            throw;
        } catch (StepError& e) {
            e.step = s;
            throw;
        }
    }
}

// --- a player's hands -------------------------------------------------------------------

void ScenarioRun::writeHands() {
    // The whole state of the hands is written anew for each frame, so steps only need to change
    // hands_. The back key is not part of it; its step writes to the engine's input directly.
    rs::Input& in = engine_->input();
    in.setDriving(hands_.throttle, hands_.steering, hands_.brake);
    in.tilt = hands_.tilt;
    in.crouchHeld = hands_.crouch;
    // A finger on an on-screen stick wins over the scenario's own stick, as in the window.
    in.leftJoystick = fingers_.stick(true).value_or(hands_.walk);
    in.rightJoystick = fingers_.stick(false).value_or(hands_.look);
}

void ScenarioRun::playFrame() {
    // The order matters: input has to be in place before the frame reads it, and timed
    // expectations are checked after the frame, when the clock has moved.
    writeHands();
    // A host that plays frames does so in place of the engine call, so it has to advance the
    // engine itself.
    if (host_.playFrame) host_.playFrame(*engine_, frameStep_);
    else engine_->frame(frameStep_);
    if (!due_.empty()) checkDue();
}

void ScenarioRun::playFor(double seconds) {
    // Same rounding as for Run: 0.05 s at a step of 0.02 is 2.5 frames, so 3 are played. A
    // negative duration plays none.
    const double frames = std::max(0.0, std::ceil(seconds / frameStep_ - 1e-4));
    if (frames > static_cast<double>(kMostFrames))
        throw StepError{"would play " + rs::formatNumber(frames) + " frames; at most " + std::to_string(kMostFrames) +
                        " at a time"};
    for (long i = 0; i < static_cast<long>(frames); ++i) playFrame();
}

namespace {

// Drops the height, so distances and bearings are measured on the ground plane and a target above
// or below counts by its ground position.
glm::vec3 flat(glm::vec3 v) { return glm::vec3(v.x, 0, v.z); }

float flatDistance(glm::vec3 a, glm::vec3 b) { return glm::length(flat(b - a)); }

// The angle from the object's forward to the target, seen from above: positive to the right.
float bearing(const rs::GameObject& o, glm::vec3 target) {
    // With forward along +z the cross product gives right as +x, so a target straight along +x
    // yields +90 degrees. Both vectors have the same length even when the object is pitched, so
    // atan2 needs no normalising. A target at the same spot gives 0.
    const glm::vec3 fwd = flat(o.forward());
    const glm::vec3 right = glm::cross(glm::vec3(0, 1, 0), fwd);
    const glm::vec3 d = flat(target - o.position());
    return std::atan2(glm::dot(d, right), glm::dot(d, fwd));
}

std::string where(glm::vec3 p) { return numbers({p.x, p.y, p.z}); }

// How a try to get somewhere ended without getting there.
std::string afterText(double stoppedFor, double timeout) {
    // stoppedFor is above zero only if the time scale was 0 at the last look, since gameStopped
    // sets it back to 0 as soon as time runs again.
    if (stoppedFor > 0) return "when the game stopped (time scale 0)";
    return "after " + rs::formatNumber(timeout) + " s";
}

// The shown, switched-on controller of type T the player is playing: when there are several,
// the one nearest to the camera that renders (the shown one of highest depth), else to the target.
template <class T, class Usable>
T* playedController(const rs::Scene& scene, glm::vec3 target, Usable usable) {
    std::vector<T*> found;
    const rs::Camera* camera = nullptr;
    std::vector<const rs::GameObject*> stack;
    for (auto& r : scene.roots()) stack.push_back(r.get());
    while (!stack.empty()) {
        const rs::GameObject* o = stack.back();
        stack.pop_back();
        // Skips the object together with everything below it, because its children are then not
        // put on the stack. Own flags are therefore enough to tell what is shown.
        if (!o->activeSelf()) continue;
        for (auto& c : o->components()) {
            if (!c->enabled()) continue;
            if (auto* t = dynamic_cast<T*>(c.get()); t && usable(*t)) found.push_back(t);
            if (auto* cam = dynamic_cast<const rs::Camera*>(c.get()); cam && (!camera || cam->depth > camera->depth))
                camera = cam;
        }
        for (auto& ch : o->children()) stack.push_back(ch.get());
    }
    // Without a shown, switched-on camera the target stands in, so the controller closest to it is
    // chosen.
    const glm::vec3 from = camera ? camera->gameObject().position() : target;
    T* best = nullptr;
    // Only a strictly smaller distance replaces the best so far, so ties keep the one found first.
    // Null is returned when nothing usable was found.
    for (T* t : found)
        if (!best || glm::distance(t->gameObject().position(), from) < glm::distance(best->gameObject().position(), from))
            best = t;
    return best;
}

}  // namespace

bool ScenarioRun::gameStopped(double& stoppedFor) const {
    // Nothing moves at time scale 0 (a won, failed or paused level): half a second of that
    // ends the try rather than playing out the timeout.
    stoppedFor = engine_->timeScale() == 0 ? stoppedFor + frameStep_ : 0;
    // The caller keeps the total between calls and must call this once a frame. At a step of 0.25
    // s the second stopped frame in a row reaches 0.5 and gives true.
    return stoppedFor >= 0.5;
}

void ScenarioRun::driveTo(const Step& s) {
    rs::GameObject& targetObject = object(s.path);
    // A Ref rather than a plain pointer, because the frames played below may destroy the target;
    // it is tested on each pass before use.
    const rs::Ref<rs::GameObject> target(&targetObject);
    const auto dynamicBody = [](const rs::VehicleController& v) {
        // A kinematic body is not moved by forces, so a controller sitting on one cannot be
        // driven.
        const auto* rb = v.gameObject().getComponent<rs::RigidBody>();
        return rb && !rb->isKinematic;
    };
    auto* found = playedController<rs::VehicleController>(scene(), targetObject.position(), dynamicBody);
    if (!found)
        throw StepError{"no vehicle to drive: no shown, switched-on VehicleController on a body that is not kinematic"};
    const rs::Ref<rs::VehicleController> vehicle(found);
    // Copied now, as the messages need the path even after the vehicle is gone.
    const std::string who = found->gameObject().path();
    const double reach = s.numbers[0], timeout = s.numbers[1];
    const long most = static_cast<long>(std::ceil(timeout / frameStep_ - 1e-4));
    // In this control style steering goes in through the tilt as well. In the others the tilt is
    // left alone, so a value set by a Tilt step survives the drive.
    const bool tiltSteers = engine_->controlStyle == 1;

    // Steering and pedals as a driver would: turn toward the target, ease off near it; when it
    // lies inside the turning circle, back up on the other lock; when stuck, back out.
    enum class Mode { Forward, Backing, Unsticking } mode = Mode::Forward;
    double modeTime = 0, stuckTime = 0, stoppedFor = 0;
    // Called on every way out of the loop, so that no later frame goes on driving with the last
    // values.
    const auto letGo = [&] {
        hands_.throttle = 0;
        hands_.steering = 0;
        hands_.brake = false;
        if (tiltSteers) hands_.tilt = 0;
    };
    // One pass more than there are frames: the last one only looks whether the final frame brought
    // the vehicle within reach, then breaks before steering again.
    for (long i = 0; i <= most; ++i) {
        rs::VehicleController* v = vehicle.tryGet();
        if (!v) {
            letGo();
            throw Mismatch{who + " to drive to " + s.path, "the vehicle gone"};
        }
        if (!target) {
            letGo();
            throw Mismatch{who + " to drive to " + s.path, "the target gone"};
        }
        const rs::GameObject& car = v->gameObject();
        const glm::vec3 goal = target->position();
        const float dist = flatDistance(car.position(), goal);
        if (dist <= reach) {
            // There: foot off the gas, brake to a stop, then let go.
            letGo();
            hands_.brake = true;
            // Up to 500 more frames are spent on stopping, outside the timeout. A time scale of 0
            // ends this too, as the speed would then not fall any further.
            for (int k = 0; k < 500 && std::fabs(v->speed()) > 0.05f && engine_->timeScale() > 0; ++k) {
                playFrame();
                // The vehicle was already there, so its vanishing while braking does not fail the
                // step. The break must come before the loop condition asks for its speed again.
                if (!(v = vehicle.tryGet())) break;
            }
            hands_.brake = false;
            return;
        }
        if (i == most) break;
        if (gameStopped(stoppedFor)) break;

        const float angle = bearing(car, goal);
        const float speed = v->speed();
        // The turning radius from wheel base and full lock: 2.5 m at 30 degrees gives 2.5 / 0.577,
        // about 4.3 m. Limiting the angle keeps the tangent positive and the radius finite.
        const float radius = v->wheelBase / std::max(std::tan(glm::radians(std::clamp(v->maxSteerAngle, 5.0f, 80.0f))), 0.05f);
        const glm::vec3 right = glm::cross(glm::vec3(0, 1, 0), flat(car.forward()));
        const glm::vec3 centre = car.position() + right * (angle >= 0 ? radius : -radius);
        // A goal inside the circle driven at full lock cannot be reached by turning toward it.
        // With a radius of 4.3 m and the goal 3 m straight to the right, the centre is 1.3 m from
        // the goal, so this is true.
        const bool insideTurn = flatDistance(centre, goal) < radius * 0.95f;
        modeTime += frameStep_;
        switch (mode) {
            case Mode::Forward:
                if (insideTurn && std::fabs(angle) > glm::radians(30.0f)) {
                    mode = Mode::Backing;
                    modeTime = 0;
                } else if (stuckTime > 2) {
                    mode = Mode::Unsticking;
                    modeTime = 0;
                }
                break;
            case Mode::Backing:
                // The limit for leaving, 1.1 radii, lies beyond the 0.95 for entering, so the mode
                // does not flip back and forth at the edge. The six seconds end a reversal that
                // achieves neither.
                if (std::fabs(angle) < glm::radians(20.0f) || flatDistance(centre, goal) > radius * 1.1f || modeTime > 6) {
                    mode = Mode::Forward;
                    modeTime = 0;
                }
                break;
            case Mode::Unsticking:
                if (modeTime > 1.5) {
                    mode = Mode::Forward;
                    modeTime = 0;
                }
                break;
        }
        // Counts time spent nearly still while trying to move. It restarts from zero after backing
        // out, so the vehicle again gets two seconds to get going.
        if (mode != Mode::Unsticking) stuckTime = std::fabs(speed) < 0.2f ? stuckTime + frameStep_ : 0;
        else stuckTime = 0;

        // Steering grows with the angle up to full lock at 30 degrees; 15 degrees gives half.
        float throttle = 0, steer = std::clamp(angle / glm::radians(30.0f), -1.0f, 1.0f);
        bool brake = false;
        if (mode == Mode::Forward) {
            // The wanted speed falls with the distance: 5 m away it is 4 m/s, and from 12.5 m on
            // it is held at 10, or at the vehicle's own top speed if that is lower.
            float want = std::clamp(0.8f * dist, 2.0f, std::min(v->maxSpeed, 10.0f));
            if (std::fabs(angle) > glm::radians(45.0f)) want = std::min(want, 3.0f);
            // The fixed 0.2 keeps some push close to the wanted speed: at 3 m/s with 4 wanted, the
            // throttle is 0.8. Up to 1.5 m/s above the wanted speed the vehicle just rolls, and
            // only beyond that does it brake.
            if (speed < want) throttle = std::clamp((want - speed) * 0.6f + 0.2f, 0.0f, 1.0f);
            else if (speed > want + 1.5f) brake = true;
        } else {
            // Backing up: the opposite lock swings the nose toward the target.
            steer = mode == Mode::Backing ? (angle >= 0 ? -1.0f : 1.0f) : -steer;
            // Forward motion is braked off first; then reverse gas is given until the vehicle
            // backs at 2.5 m/s, after which it rolls.
            if (speed > 0.5f) brake = true;
            else if (speed > -2.5f) throttle = -0.7f;
        }
        hands_.throttle = throttle;
        hands_.steering = steer;
        hands_.brake = brake;
        if (tiltSteers) hands_.tilt = steer;
        playFrame();
    }
    letGo();
    // Asked for again, because the last frame played may have destroyed the vehicle.
    const rs::GameObject* car = vehicle.tryGet() ? &vehicle.tryGet()->gameObject() : nullptr;
    const std::string saw = car ? "it at " + where(car->position()) + ", " +
                                      rs::formatNumber(flatDistance(car->position(), target ? target->position() : glm::vec3(0))) +
                                      " m away " + afterText(stoppedFor, timeout)
                                : "the vehicle gone";
    throw Mismatch{who + " within " + rs::formatNumber(reach) + " m of " + s.path + " in " + rs::formatNumber(timeout) + " s",
                   saw};
}

void ScenarioRun::walkTo(const Step& s) {
    rs::GameObject& targetObject = object(s.path);
    const rs::Ref<rs::GameObject> target(&targetObject);
    // Any shown, switched-on controller will do here; unlike a vehicle it needs no particular
    // body.
    auto* found = playedController<rs::CharacterController>(scene(), targetObject.position(),
                                                             [](const rs::CharacterController&) { return true; });
    if (!found) throw StepError{"no one to walk: no shown, switched-on CharacterController"};
    const rs::Ref<rs::CharacterController> walker(found);
    const std::string who = found->gameObject().path();
    const double reach = s.numbers[0], timeout = s.numbers[1];
    const long most = static_cast<long>(std::ceil(timeout / frameStep_ - 1e-4));
    const auto letGo = [&] {
        hands_.walk = glm::vec2(0);
        hands_.look = glm::vec2(0);
    };
    double stoppedFor = 0;
    // Same shape as in driveTo: the extra pass checks for arrival after the last frame, and the
    // refs are tested anew on each pass.
    for (long i = 0; i <= most; ++i) {
        rs::CharacterController* c = walker.tryGet();
        if (!c || !target) {
            letGo();
            throw Mismatch{who + " to walk to " + s.path, c ? "the target gone" : "the walker gone"};
        }
        const rs::GameObject& man = c->gameObject();
        const glm::vec3 goal = target->position();
        const float dist = flatDistance(man.position(), goal);
        if (dist <= reach) {
            letGo();
            return;
        }
        if (i == most) break;
        if (gameStopped(stoppedFor)) break;
        // Push the left stick toward the target (slower over the last metre) and turn to face it.
        const float angle = bearing(man, goal);
        // With a reach of 1 m the pace is full from 1.5 m away and drops to 0.7 at 1.2 m. The
        // floor of 0.35 keeps the walker from stalling short of the target.
        const float pace = std::clamp(dist - static_cast<float>(reach) * 0.5f, 0.35f, 1.0f);
        // x is sideways and y is forward: a target 90 degrees to the right gives the stick (1, 0)
        // times the pace, so the walker need not face it first.
        hands_.walk = glm::vec2(std::sin(angle), std::cos(angle)) * pace;
        // Turning slows down as the target comes in front: full speed from 45 degrees on, nothing
        // at 0.
        hands_.look = glm::vec2(std::clamp(angle / glm::radians(45.0f), -1.0f, 1.0f), 0);
        playFrame();
    }
    letGo();
    const rs::GameObject* man = walker.tryGet() ? &walker.tryGet()->gameObject() : nullptr;
    const std::string saw = man ? "him at " + where(man->position()) + ", " +
                                      rs::formatNumber(flatDistance(man->position(), target ? target->position() : glm::vec3(0))) +
                                      " m away " + afterText(stoppedFor, timeout)
                                : "the walker gone";
    throw Mismatch{who + " within " + rs::formatNumber(reach) + " m of " + s.path + " in " + rs::formatNumber(timeout) + " s",
                   saw};
}

// --- seeing -----------------------------------------------------------------------------

void ScenarioRun::check(const Step& s) {
    const char* tf[] = {"false", "true"};
    // Each expectation returns when it holds and throws Mismatch when it does not. The text of
    // what was wanted is mostly built first, because expectedObject needs it for a missing object.
    switch (s.op) {
        case Op::ExpectShown:
        case Op::ExpectHidden: {
            const bool wantShown = s.op == Op::ExpectShown;
            const std::string want = s.path + (wantShown ? " shown" : " hidden");
            rs::GameObject& o = expectedObject(s.path, want);
            if (o.activeInHierarchy() == wantShown) return;
            std::string saw = "it shown";
            if (!o.activeInHierarchy()) {
                saw = "it hidden";
                // Climbs from the object to the nearest one whose own flag is off, so the message
                // tells whether the object itself or a parent hides it.
                for (rs::GameObject* p = &o; p; p = p->parent())
                    if (!p->activeSelf()) {
                        saw = p == &o ? "it hidden" : "it hidden with its parent " + p->path();
                        break;
                    }
            }
            throw Mismatch{want, saw};
        }
        // An object that is hidden still exists and fails this. One that is being destroyed, or
        // lies below such a one, counts as missing.
        case Op::ExpectMissing:
            if (rs::GameObject* o = liveObject(s.path))
                throw Mismatch{"no object at " + s.path, std::string("one, ") + (o->activeInHierarchy() ? "shown" : "hidden")};
            return;
        case Op::ExpectText: {
            const std::string want = "the text " + inQuotes(s.word) + " on " + s.path;
            auto* t = expectedObject(s.path, want).getComponent<rs::Text>();
            if (!t) throw Mismatch{want, "no Text label on it"};
            if (t->text != s.word) throw Mismatch{want, inQuotes(t->text)};
            return;
        }
        case Op::ExpectInteractable: {
            const std::string want = s.path + " interactable " + tf[s.flag];
            rs::GameObject& o = expectedObject(s.path, want);
            bool seen = false;
            // On an object carrying both, the button decides and the slider is not looked at.
            if (auto* b = o.getComponent<rs::Button>()) seen = b->interactable;
            else if (auto* sl = o.getComponent<rs::Slider>()) seen = sl->interactable;
            else throw Mismatch{want, "no Button or Slider on it"};
            if (seen != s.flag) throw Mismatch{want, tf[seen]};
            return;
        }
        case Op::ExpectEnabled: {
            const std::string want = s.type->name + " on " + s.path + " enabled " + tf[s.flag];
            rs::Component* c = componentOf(expectedObject(s.path, want), *s.type);
            if (!c) throw Mismatch{want, "no " + s.type->name + " on it"};
            if (c->enabled() != s.flag) throw Mismatch{want, tf[c->enabled()]};
            return;
        }
        case Op::ExpectField:
        case Op::ExpectClass: {
            const std::string member = s.type->name + "." + s.field->name;
            const std::string tolText = s.tolerance ? " within " + rs::formatNumber(*s.tolerance) : "";
            std::string seen;
            if (s.op == Op::ExpectClass) {
                // Not every field has a reader for its class value. Asking for one without it is a
                // mistake in the step, hence a step error and not a mismatch.
                if (!s.field->classText) throw StepError{member + " cannot be read without an object"};
                const std::string want = "class " + member + " = " + s.word + tolText;
                seen = s.field->classText();
                if (!sameValue(s.word, seen, s.tolerance)) throw Mismatch{want, seen};
            } else {
                const std::string want = member + " on " + s.path + " = " + s.word + tolText;
                rs::Component* c = componentOf(expectedObject(s.path, want), *s.type);
                if (!c) throw Mismatch{want, "no " + s.type->name + " on it"};
                seen = s.field->text(*c);
                if (!sameValue(s.word, seen, s.tolerance)) throw Mismatch{want, seen};
            }
            return;
        }
        case Op::ExpectPosition:
        case Op::ExpectAngles: {
            const bool angles = s.op == Op::ExpectAngles;
            const double tol = s.tolerance.value_or(0.01);
            const auto& n = s.numbers;
            const std::string want = s.path + (angles ? " at angles " : " at ") + numbers({n[0], n[1], n[2]}) +
                                     " within " + rs::formatNumber(tol);
            rs::GameObject& o = expectedObject(s.path, want);
            // Angles are the local ones, relative to the parent, whereas the position is the one
            // PlaceAt sets.
            const rs::Vec3 v = angles ? o.localEulerAngles() : o.position();
            const double seen[] = {v.x, v.y, v.z};
            for (int i = 0; i < 3; ++i) {
                // Angles are compared around the circle, so an expected -2 agrees with a seen 358.
                const double apart = angles ? angleApart(seen[i], n[i]) : std::fabs(seen[i] - n[i]);
                if (apart > tol + 1e-9) throw Mismatch{want, numbers({seen[0], seen[1], seen[2]})};
            }
            return;
        }
        case Op::ExpectColor: {
            const double tol = s.tolerance.value_or(0.01);
            const auto& n = s.numbers;
            const std::string want = s.path + " coloured " + numbers({n[0], n[1], n[2], n[3]}) + " within " +
                                     rs::formatNumber(tol);
            rs::GameObject& o = expectedObject(s.path, want);
            rs::Color c;
            // A renderer's colour goes before a widget's when the object has both.
            if (auto* r = o.getComponent<rs::MeshRenderer>()) c = r->color();
            else if (auto* w = o.getComponent<rs::Widget>()) c = w->color;
            else throw Mismatch{want, "no MeshRenderer or widget on it"};
            const double seen[] = {c.r, c.g, c.b, c.a};
            for (int i = 0; i < 4; ++i)
                if (std::fabs(seen[i] - n[i]) > tol + 1e-9) throw Mismatch{want, numbers({c.r, c.g, c.b, c.a})};
            return;
        }
        case Op::ExpectStore:
        case Op::ExpectStoreAbsent: {
            auto& store = engine_->store();
            // Asked separately because getInt returns the given 0 for a missing key, which would
            // look like a stored 0.
            const bool has = store.hasKey(s.word);
            const std::string seen = has ? std::to_string(store.getInt(s.word, 0)) : "no value";
            if (s.op == Op::ExpectStoreAbsent) {
                if (has) throw Mismatch{"no stored value under " + inQuotes(s.word), seen};
                return;
            }
            const int want = static_cast<int>(s.numbers[0]);
            if (!has || store.getInt(s.word, 0) != want)
                throw Mismatch{"the store to hold " + std::to_string(want) + " under " + inQuotes(s.word), seen};
            return;
        }
        case Op::ExpectScene: {
            rs::Scene* sc = engine_->scene();
            if (!sc || sc->name() != s.word) throw Mismatch{"scene " + s.word, sc ? "scene " + sc->name() : "no scene loaded"};
            return;
        }
        case Op::ExpectTimeScale: {
            const std::string seen = rs::formatNumber(engine_->timeScale());
            // Compared through the printed form, so a time scale held as a float agrees with the
            // same decimal written in the scenario.
            if (!sameValue(rs::formatNumber(s.numbers[0]), seen, std::nullopt))
                throw Mismatch{"time scale " + rs::formatNumber(s.numbers[0]), seen};
            return;
        }
        case Op::ExpectAudio:
            if (engine_->audio().paused != s.flag)
                throw Mismatch{std::string("audio ") + (s.flag ? "paused" : "unpaused"),
                               engine_->audio().paused ? "it paused" : "it unpaused"};
            return;
        case Op::ExpectPlaying: {
            const std::string want = s.path + " playing " + tf[s.flag];
            auto* a = expectedObject(s.path, want).getComponent<rs::AudioSource>();
            if (!a) throw Mismatch{want, "no AudioSource on it"};
            if (a->isPlaying() != s.flag) throw Mismatch{want, tf[a->isPlaying()]};
            return;
        }
        case Op::ExpectConsole:
        case Op::ExpectNoConsole:
        case Op::ExpectEvent:
        case Op::ExpectNoEvent: {
            const bool console = s.op == Op::ExpectConsole || s.op == Op::ExpectNoConsole;
            const bool none = s.op == Op::ExpectNoConsole || s.op == Op::ExpectNoEvent;
            const auto entries = sinceMark(console ? "console" : "event");
            long seen = 0;
            std::vector<std::string> all;
            for (auto* e : entries) {
                // Adds one for each entry whose text is exactly the wanted one; part of a line is
                // not enough.
                seen += e->text == s.word;
                all.push_back(e->text);
            }
            const std::string what = std::string(console ? "the console line " : "the event ") + inQuotes(s.word);
            std::string want = none ? "no " + what : what;
            if (s.count) want += " " + std::to_string(*s.count) + (*s.count == 1 ? " time" : " times");
            want += " since the mark";
            // Without a count one entry is enough, with a count the number must be exact, and the
            // negated forms want none at all.
            const bool holds = none ? seen == 0 : s.count ? seen == *s.count : seen > 0;
            if (holds) return;
            if (seen > 0) throw Mismatch{want, "it " + std::to_string(seen) + (seen == 1 ? " time" : " times")};
            // Shows what was there instead, the last few, to spot a near miss.
            if (all.size() > 5) all.erase(all.begin(), all.end() - 5);
            throw Mismatch{want, all.empty() ? std::string(console ? "no console line" : "no event")
                                             : "only " + quotedList(all)};
        }
        case Op::ExpectEvents:
        case Op::ExpectAds: {
            const bool events = s.op == Op::ExpectEvents;
            std::vector<std::string> seen;
            for (auto* e : sinceMark(events ? "event" : "ad")) seen.push_back(e->text);
            const std::string what = std::string(events ? "the events " : "the ad requests ") + quotedList(s.words);
            if (s.inOrder) {
                // These in this order; others may come between them.
                std::size_t next = 0;
                // Each wanted text is looked for after the place of the one before. Wanting A, B
                // in A, C, B moves next to 1 at A and to 2 at B, so it holds; in B, A it stops at
                // 1.
                for (auto& e : seen)
                    if (next < s.words.size() && e == s.words[next]) ++next;
                if (next < s.words.size())
                    throw Mismatch{what + " in this order since the mark",
                                   (next ? "them up to " + inQuotes(s.words[next - 1]) + ", then no " +
                                               inQuotes(s.words[next])
                                         : "no " + inQuotes(s.words[0])) +
                                       " among " + quotedList(seen)};
                return;
            }
            // Without the order option the match is stricter: the same entries, in the same order
            // and number, with nothing else between them.
            if (seen != s.words) throw Mismatch{what + " since the mark", quotedList(seen)};
            return;
        }
        case Op::ExpectFault:
        case Op::ExpectNoFault: {
            std::vector<std::string> matching;
            // Part of the message is enough here, and an empty text is found in every entry, so it
            // stands for any fault.
            for (auto* e : sinceMark("fault"))
                if (e->text.find(s.word) != std::string::npos) matching.push_back(e->text);
            const std::string what = s.word.empty() ? "content fault" : "content fault containing " + inQuotes(s.word);
            if (s.op == Op::ExpectFault && matching.empty()) throw Mismatch{"a " + what + " since the mark", "none"};
            if (s.op == Op::ExpectNoFault && !matching.empty())
                throw Mismatch{"no " + what + " since the mark", inQuotes(matching.front())};
            return;
        }
        case Op::ExpectQuit:
            // With a count, the quit entries in the log since the mark are counted, which may span
            // a restart. Without one, the current engine is asked, whatever the mark.
            if (s.count) {
                const long seen = static_cast<long>(sinceMark("quit").size());
                if (seen != *s.count)
                    throw Mismatch{timesText("requests to quit", *s.count) + " since the mark", std::to_string(seen)};
                return;
            }
            if (!engine_->quitRequested()) throw Mismatch{"a request to quit", "none"};
            return;
        case Op::ExpectNoQuit:
            if (engine_->quitRequested()) throw Mismatch{"no request to quit in this run", "one"};
            return;
        case Op::ExpectUrl: {
            std::vector<std::string> links;
            long seen = 0;
            for (auto* e : sinceMark("url")) {
                seen += e->text == s.word;
                links.push_back(e->text);
            }
            if (s.count ? seen == *s.count : seen > 0) return;
            const std::string want = "the link " + inQuotes(s.word) + " opened" +
                                     (s.count ? " " + timesText("", *s.count) : "") + " since the mark";
            if (seen > 0) throw Mismatch{want, "it " + timesText("", seen)};
            throw Mismatch{want, links.empty() ? std::string("no link") : quotedList(links)};
        }
        case Op::ExpectSound:
        case Op::ExpectNoSound: {
            // A sound line reads "PATH plays CLIP": TEXT names the clip or the object.
            const auto matches = [&](const std::string& t) {
                if (s.word.empty() || t == s.word) return true;
                // For "Door plays creak", the word creak matches the end " plays creak" and Door
                // matches the beginning "Door plays ". Half a name such as eak matches neither.
                // The size test also keeps the subtraction below from going under zero.
                const std::string plays = " plays ";
                return t.size() > s.word.size() + plays.size() &&
                       (t.compare(t.size() - s.word.size() - plays.size(), std::string::npos, plays + s.word) == 0 ||
                        t.compare(0, s.word.size() + plays.size(), s.word + plays) == 0);
            };
            long seen = 0;
            std::vector<std::string> all;
            for (auto* e : sinceMark("sound")) {
                all.push_back(e->text);
                seen += matches(e->text);
            }
            const std::string what = s.word.empty() ? "sound" : "sound " + inQuotes(s.word);
            if (s.op == Op::ExpectNoSound) {
                if (seen == 0) return;
                throw Mismatch{"no " + what + " played since the mark", "it " + timesText("", seen)};
            }
            if (s.count ? seen == *s.count : seen > 0) return;
            const std::string want =
                "the " + what + " played" + (s.count ? " " + timesText("", *s.count) : "") + " since the mark";
            if (seen > 0) throw Mismatch{want, "it " + timesText("", seen)};
            // Keeps the last five: of eight entries the first three are dropped.
            if (all.size() > 5) all.erase(all.begin(), all.end() - 5);
            throw Mismatch{want, all.empty() ? std::string("no sound") : "only " + quotedList(all)};
        }
        case Op::ExpectOwnShown:
        case Op::ExpectOwnHidden: {
            const bool wantShown = s.op == Op::ExpectOwnShown;
            const std::string want = s.path + "'s own flag " + (wantShown ? "shown" : "hidden");
            rs::GameObject& o = expectedObject(s.path, want);
            // Looks at the object's own flag only, so an object hidden by its parent can still
            // pass as shown here, unlike in ExpectShown.
            if (o.activeSelf() != wantShown) throw Mismatch{want, o.activeSelf() ? "shown" : "hidden"};
            return;
        }
        case Op::ExpectFollower: {
            // Indexed by the value of FollowerCheck, so the order of these words has to follow the
            // order of that enum.
            static const char* names[] = {"on", "off", "paused", "unpaused", "speed"};
            std::string want = "the path follower on " + s.path + " " + names[static_cast<int>(s.follower)];
            if (s.follower == FollowerCheck::Speed)
                want += " " + rs::formatNumber(s.numbers[0]) + (s.tolerance ? " within " + rs::formatNumber(*s.tolerance) : "");
            auto* f = expectedObject(s.path, want).getComponent<rs::PathFollower>();
            if (!f) throw Mismatch{want, "no PathFollower on it"};
            switch (s.follower) {
                case FollowerCheck::On:
                case FollowerCheck::Off:
                    if (f->enabled() != (s.follower == FollowerCheck::On)) throw Mismatch{want, f->enabled() ? "on" : "off"};
                    return;
                case FollowerCheck::Paused:
                case FollowerCheck::Unpaused:
                    if (f->paused() != (s.follower == FollowerCheck::Paused))
                        throw Mismatch{want, f->paused() ? "paused" : "unpaused"};
                    return;
                case FollowerCheck::Speed:
                    // Both speeds go through the printed form first, so a tolerance is applied to
                    // the rounded numbers.
                    if (!sameValue(rs::formatNumber(s.numbers[0]), rs::formatNumber(f->speed), s.tolerance))
                        throw Mismatch{want, rs::formatNumber(f->speed)};
                    return;
            }
            return;
        }
        case Op::ExpectAnimator: {
            const std::string want = "the animator boolean " + inQuotes(s.word) + " on " + s.path + " " + tf[s.flag];
            auto* a = expectedObject(s.path, want).getComponent<rs::Animator>();
            if (!a) throw Mismatch{want, "no Animator on it"};
            if (a->getBool(s.word) != s.flag) throw Mismatch{want, tf[a->getBool(s.word)]};
            return;
        }
        case Op::ExpectVolume: {
            const std::string seen = rs::formatNumber(engine_->audio().masterVolume);
            const std::string want = rs::formatNumber(s.numbers[0]);
            if (!sameValue(want, seen, s.tolerance))
                throw Mismatch{"master volume " + want + (s.tolerance ? " within " + rs::formatNumber(*s.tolerance) : ""), seen};
            return;
        }
        case Op::ExpectControlStyle:
            if (engine_->controlStyle != static_cast<int>(s.numbers[0]))
                throw Mismatch{"control style " + rs::formatNumber(s.numbers[0]), std::to_string(engine_->controlStyle)};
            return;
        default: throw StepError{"is not an expectation the runner knows how to check"};
    }
}

}  // namespace railsite

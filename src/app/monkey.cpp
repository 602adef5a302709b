// Random play: a seeded stream of a player's inputs (taps, holds, slider moves, sticks,
// driving, the back key), time scale changes, scene and level loads, restarts and kills,
// with a frame after each. The first content fault, stuck frame, crash or sanitizer report
// ends it with the seed and the event, so that the same command replays it exactly.
#include "app/monkey.hpp"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <thread>

#include "app/widget_input.hpp"
#include "core/game.hpp"
#include "engine/class_value.hpp"
#include "engine/content.hpp"
#include "engine/engine.hpp"
#include "engine/registry.hpp"
#include "engine/store.hpp"
#include "engine/trace.hpp"
#include "engine/ui.hpp"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#endif

namespace railsite {

namespace {

// What a crash handler or the watchdog may read: plain atomics, set as play goes on.
std::atomic<long> gEvent{0};
std::atomic<long long> gFrameStartedMs{0};  // 0 while no frame is being played
std::uint64_t gSeed = 0;
long gEvents = 0;

long long nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Writes "monkey: WHAT at event K of seed S (replay: railsite monkey --seed S --events N)"
// with async-signal-safe calls only.
void sayWhereItStopped(const char* what) {
    char buf[512];
    std::size_t n = 0;
    auto put = [&](const char* s) {
        while (*s && n + 1 < sizeof buf) buf[n++] = *s++;
    };
    auto putNumber = [&](unsigned long long v) {
        char digits[24];
        int d = 0;
        do digits[d++] = static_cast<char>('0' + v % 10), v /= 10;
        while (v);
        while (d && n + 1 < sizeof buf) buf[n++] = digits[--d];
    };
    put("monkey: ");
    put(what);
    put(" at event ");
    putNumber(static_cast<unsigned long long>(gEvent.load()));
    put(" of seed ");
    putNumber(gSeed);
    put(" (replay: railsite monkey --seed ");
    putNumber(gSeed);
    put(" --events ");
    putNumber(static_cast<unsigned long long>(gEvents));
    put(")\n");
    if (::write(2, buf, n) < 0) return;
}

void onCrash(int sig) {
    sayWhereItStopped(sig == SIGABRT ? "aborted" : "crashed");
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

#if defined(__SANITIZE_ADDRESS__)
void onSanitizerReport() { sayWhereItStopped("stopped by a sanitizer report"); }
#endif

// A small portable generator (splitmix64): the same seed gives the same play everywhere.
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    int below(int n) { return n <= 0 ? 0 : static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
    float between(float lo, float hi) {
        return lo + (hi - lo) * static_cast<float>(next() >> 40) / static_cast<float>(1ull << 24);
    }
    bool chance(float p) { return between(0, 1) < p; }

private:
    std::uint64_t state_;
};

// The stream after a kill goes on from a seed of its own, so a new process can take it up.
std::uint64_t streamSeed(std::uint64_t seed, long from) {
    return seed * 0x2545F4914F6CDD1Dull + static_cast<std::uint64_t>(from) * 0x9E3779B97F4A7C15ull + 1;
}

class NoFieldContext : public rs::FieldContext {
public:
    rs::GameObject* resolve(const std::string&) override { return nullptr; }
    const rs::Material* material(const std::string&) override { return nullptr; }
    void fault(const std::string&) override {}
};

// Sets a class-wide value as a menu button would, when the class and value exist.
void setClassValue(const char* type, const char* field, int value) {
    const rs::ComponentType* t = rs::Registry::get().find(type);
    const rs::FieldInfo* f = t ? t->field(field) : nullptr;
    if (!f || !f->classWide || !f->classSet) return;
    NoFieldContext ctx;
    f->classSet(nlohmann::json(value), ctx);
}

struct Counts {
    long events = 0, frames = 0, loads = 0, restarts = 0, kills = 0;
};

class Monkey {
public:
    Monkey(const MonkeyOptions& options, std::vector<rs::SceneEntry> scenes, std::filesystem::path saveDir,
           Counts& counts)
        : options_(options),
          counts_(counts),
          loader_(options.contentDir),
          scenes_(std::move(scenes)),
          saveDir_(std::move(saveDir)),
          random_(options.resumeAt ? streamSeed(options.seed, options.resumeAt) : options.seed) {
        // The same few scenes are built thousands of times: each file is parsed once.
        loader_.keepParsedFiles();
    }

    ~Monkey() {
        if (engine_) engine_->trace().sink = nullptr;
    }

    /// Plays from the first event (or the one a killed run goes on from); 0 or 1.
    int play() {
        Counts& counts = counts_;
        startEngine();
        loadSomething();
        for (long k = options_.resumeAt; k < options_.events; ++k) {
            gEvent = k;
            counts.events++;
            if (!event(k, counts)) return 1;
            if (!fault_.empty()) return stop("content fault: " + fault_);
            if ((k + 1) % 100000 == 0)
                std::cout << "monkey: " << (k + 1) << " events, " << counts.frames << " frames\n" << std::flush;
        }
        return 0;
    }

private:
    int stop(const std::string& why) {
        std::cerr << "monkey: " << why << "\n";
        sayWhereItStopped("stopped");
        return 1;
    }

    void startEngine() {
        rs::ClassValues::resetAll();
        const rs::ContentLoader loader = loader_;
        rs::SceneBuilder build = [loader](rs::Engine& e, const rs::SceneEntry& entry, int index) {
            std::vector<rs::ContentIssue> issues;
            auto scene = loader.build(e, entry, index, issues);
            for (auto& i : issues) e.trace().add("fault", i.text());
            return scene;
        };
        engine_ = std::make_unique<rs::Engine>(rs::Engine::Options{scenes_, std::move(build), saveDir_, false});
        engine_->trace().keep = false;
        engine_->trace().sink = [this](const rs::TraceEntry& e) {
            if (e.kind == "fault" && fault_.empty()) fault_ = e.text;
            if (options_.trace) std::cout << "  event " << gEvent.load() << ": " << e.kind << " " << e.text << "\n";
        };
        fingers_ = WidgetInput{};
        hands_ = Hands{};
    }

    // A new run of the program: the ending hooks run and the store closes first.
    void restart() {
        if (options_.trace) std::cout << "  event " << gEvent.load() << ": monkey restart\n";
        engine_->trace().sink = nullptr;
        engine_.reset();
        startEngine();
        loadSomething();
    }

    // The scenes a player reaches: the splash, the menus, or a level of either flow.
    void loadSomething() {
        const int pick = random_.below(4);
        if (pick == 0 || scenes_.size() < 3) return load(0);
        if (pick == 1) return load(std::min<int>(scenes::kMainMenuIndex, static_cast<int>(scenes_.size()) - 1));
        chooseLevel();
    }

    void load(int index) {
        engine_->loadSceneNow(index);
        counts_.loads++;
    }

    // As a level button of the main menu (levels 1-11) or the extended menu (1-12) would.
    void chooseLevel() {
        if (random_.chance(0.5f)) {
            const int n = 1 + random_.below(kMainMenuLevels);
            setClassValue("Menu", "levelnum", n);
            engine_->store().setInt(keys::kLevelNo, n);
        } else {
            const int n = 1 + random_.below(12);
            setClassValue("MainMenu", "levelNo", n);
            engine_->store().setInt(keys::kLevelNo, kMainMenuLevels + n);
        }
        const int gameplay = engine_->sceneIndex(scenes::kGamePlay);
        load(gameplay >= 0 ? gameplay : 0);
    }

    template <class T>
    std::vector<T*> drawn(bool (*usable)(T&) = nullptr) {
        std::vector<T*> out;
        if (!engine_->scene()) return out;
        for (rs::Widget* w : drawnWidgets(*engine_->scene()))
            if (auto* t = dynamic_cast<T*>(w); t && (!usable || usable(*t))) out.push_back(t);
        return out;
    }

    glm::vec2 somewhere() { return {random_.between(0, screen_.width), random_.between(0, screen_.height)}; }

    glm::vec2 onAWidget() {
        const auto widgets = drawn<rs::Widget>();
        if (widgets.empty() || random_.chance(0.1f)) return somewhere();
        const Rect r = screen_.rectOf(*widgets[static_cast<std::size_t>(random_.below(static_cast<int>(widgets.size())))]);
        return {random_.between(r.min.x, r.max.x), random_.between(r.min.y, r.max.y)};
    }

    float stick() { return random_.chance(0.3f) ? 0.0f : random_.between(-1, 1); }

    void writeHands() {
        rs::Input& in = engine_->input();
        in.setDriving(hands_.throttle, hands_.steering, hands_.brake);
        in.tilt = hands_.tilt;
        in.crouchHeld = hands_.crouch;
        in.backKeyHeld = hands_.back;
        in.leftJoystick = fingers_.stick(true).value_or(hands_.walk);
        in.rightJoystick = fingers_.stick(false).value_or(hands_.look);
    }

    void frames(int n, Counts& counts) {
        for (int i = 0; i < n; ++i) {
            writeHands();
            gFrameStartedMs = nowMs();
            engine_->frame(step_);
            gFrameStartedMs = 0;
            counts.frames++;
            if (engine_->quitRequested()) {
                // The player closed the game; they start it again.
                counts.restarts++;
                restart();
            }
            if (!fault_.empty()) return;
        }
    }

    // One event and the frame that follows it. False when play must stop.
    bool event(long k, Counts& counts) {
        const int roll = random_.below(1000);
        int wait = 1;
        if (roll < 300) {
            // Time passes, at one of the frame lengths a screen gives.
            static const float steps[] = {1.0f / 60, 0.02f, 1.0f / 30, 0.1f};
            step_ = steps[random_.below(4)];
            wait = 1 + random_.below(25);
        } else if (roll < 420) {
            // A finger goes down on a widget (or anywhere), moves, or lifts.
            const WidgetInput::PointerId id = random_.below(3);
            const int what = random_.below(3);
            if (what == 0 && engine_->scene()) {
                fingers_.pointerDown(id, onAWidget(), drawnWidgets(*engine_->scene()), screen_);
            } else if (what == 1) {
                fingers_.pointerMove(id, onAWidget(), screen_);
            } else {
                fingers_.pointerUp(id, onAWidget(), screen_);
            }
        } else if (roll < 500) {
            auto buttons = drawn<rs::Button>([](rs::Button& b) { return b.interactable; });
            if (!buttons.empty()) buttons[static_cast<std::size_t>(random_.below(static_cast<int>(buttons.size())))]->press();
        } else if (roll < 550) {
            auto holds = drawn<rs::HoldButton>([](rs::HoldButton& h) { return !h.held(); });
            if (!holds.empty()) holds[static_cast<std::size_t>(random_.below(static_cast<int>(holds.size())))]->pressDown();
        } else if (roll < 600) {
            auto holds = drawn<rs::HoldButton>([](rs::HoldButton& h) { return h.held(); });
            if (!holds.empty()) holds[static_cast<std::size_t>(random_.below(static_cast<int>(holds.size())))]->release();
        } else if (roll < 660) {
            auto sliders = drawn<rs::Slider>([](rs::Slider& s) { return s.interactable; });
            if (!sliders.empty()) {
                rs::Slider* s = sliders[static_cast<std::size_t>(random_.below(static_cast<int>(sliders.size())))];
                const float span = s->maxValue - s->minValue;
                s->setValue(random_.between(s->minValue - 0.1f * span, s->maxValue + 0.1f * span));
            }
        } else if (roll < 730) {
            hands_.throttle = stick();
            hands_.steering = stick();
            hands_.brake = random_.chance(0.2f);
        } else if (roll < 780) {
            hands_.walk = {stick(), stick()};
            hands_.look = {stick(), stick()};
        } else if (roll < 800) {
            hands_.tilt = stick();
            hands_.crouch = random_.chance(0.3f);
        } else if (roll < 830) {
            hands_.back = !hands_.back;
        } else if (roll < 840) {
            static const float scales[] = {0, 0.25f, 1, 1, 2, 5};
            engine_->setTimeScale(scales[random_.below(6)]);
        } else if (roll < 990) {
            // Nothing new: the player waits for a frame.
        } else if (roll < 996) {
            fingers_.releaseAll();
            loadSomething();
        } else if (roll < 999) {
            counts.restarts++;
            restart();
        } else {
            counts.kills++;
            return kill(k, counts);
        }
        frames(wait, counts);
        return true;
    }

    // The process is killed: nothing of it ends properly. A new process goes on with the
    // next event on the same save folder (a killed run leaves its files as they were).
    bool kill(long k, Counts& counts) {
        if (options_.trace) std::cout << "  event " << k << ": monkey kill\n";
        if (options_.program.empty()) {
            // No program to start again (in-process use): a restart without ending hooks
            // is the nearest thing; the old run is left as it was.
            engine_->trace().sink = nullptr;
            abandoned_.push_back(std::move(engine_));
            random_ = Random(streamSeed(options_.seed, k + 1));
            startEngine();
            loadSomething();
            return true;
        }
        std::ofstream(saveDir_ / "monkey.counts") << counts.events << " " << counts.frames << " " << counts.loads
                                                   << " " << counts.restarts << " " << counts.kills << "\n";
        std::cout << std::flush;
        std::cerr << std::flush;
        std::vector<std::string> args = {
            options_.program, "monkey", "--content", options_.contentDir.string(), "--seed", std::to_string(options_.seed),
            "--events", std::to_string(options_.events), "--resume-at", std::to_string(k + 1), "--save-dir",
            saveDir_.string()};
        if (options_.trace) args.push_back("--trace");
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(options_.program.c_str(), argv.data());
        return stop(std::string("cannot start the program again after a kill: ") + std::strerror(errno)) == 0;
    }

    struct Hands {
        float throttle = 0, steering = 0, tilt = 0;
        bool brake = false, crouch = false, back = false;
        glm::vec2 walk{0}, look{0};
    };

    const MonkeyOptions& options_;
    Counts& counts_;
    rs::ContentLoader loader_;
    std::vector<rs::SceneEntry> scenes_;
    std::filesystem::path saveDir_;
    Random random_;
    std::unique_ptr<rs::Engine> engine_;
    std::vector<std::unique_ptr<rs::Engine>> abandoned_;
    WidgetInput fingers_;
    ScreenLayout screen_;
    Hands hands_;
    float step_ = 0.02f;
    std::string fault_;
};

void watch(double stuckSeconds) {
    for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        const long long started = gFrameStartedMs.load();
        if (started && nowMs() - started > static_cast<long long>(stuckSeconds * 1000)) {
            sayWhereItStopped("stuck frame (one frame took longer than the limit)");
            ::_exit(1);
        }
    }
}

}  // namespace

int runMonkey(const MonkeyOptions& options) {
    gSeed = options.seed;
    gEvents = options.events;
    gEvent = options.resumeAt;
    if (!options.program.empty()) {
        // The command's own process: a crash, a sanitizer report or a stuck frame names the event.
        for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) ::signal(sig, onCrash);
#if defined(__SANITIZE_ADDRESS__)
        __sanitizer_set_death_callback(onSanitizerReport);
#endif
        std::thread(watch, options.stuckSeconds).detach();
    }

    rs::ContentLoader loader(options.contentDir);
    std::vector<rs::SceneEntry> scenes;
    try {
        scenes = loader.buildList();
    } catch (const rs::ContentError& e) {
        std::cerr << "monkey: " << (options.contentDir / "").string() << e.what() << "\n";
        return 1;
    }

    std::filesystem::path saveDir;
    Counts counts;
    if (options.saveDir) {
        saveDir = *options.saveDir;
        std::ifstream in(saveDir / "monkey.counts");
        in >> counts.events >> counts.frames >> counts.loads >> counts.restarts >> counts.kills;
    } else {
        std::string pattern = (std::filesystem::temp_directory_path() / "railsite-monkey-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) {
            std::cerr << "monkey: cannot create a save folder in " << std::filesystem::temp_directory_path() << "\n";
            return 1;
        }
        saveDir = pattern;
        std::cout << "monkey: seed " << options.seed << ", " << options.events << " events (replay: railsite monkey --seed "
                  << options.seed << " --events " << options.events << ")\n"
                  << std::flush;
    }

    int status = 0;
    try {
        Monkey monkey(options, scenes, saveDir, counts);
        status = monkey.play();
    } catch (const rs::ContentError& e) {
        std::cerr << "monkey: content fault: " << e.what() << "\n";
        sayWhereItStopped("stopped");
        status = 1;
    } catch (const std::exception& e) {
        std::cerr << "monkey: uncaught exception: " << e.what() << "\n";
        sayWhereItStopped("stopped");
        status = 1;
    }
    std::error_code ec;
    std::filesystem::remove_all(saveDir, ec);
    if (status == 0)
        std::cout << "monkey: " << counts.events << " events, " << counts.frames << " frames, " << counts.loads
                  << " scene loads, " << counts.restarts << " restarts, " << counts.kills
                  << " kills: no crash, no content fault, no stuck frame\n";
    return status;
}

}  // namespace railsite

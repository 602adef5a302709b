// site-sim's scripts: spinners turn on every frame tick, blinkers toggle a child from a timed
// sequence, pingers call themselves again by name, movers shuttle through their trigger box.
#include "site_scripts.hpp"

#include <cmath>

#include "engine/engine.hpp"
#include "engine/script.hpp"

namespace site_sim {

Counters& counters() {
    static Counters c;
    return c;
}

/// Turns its object 2 degrees about its own Z axis on every frame tick.
class SiteSpinner : public rs::Script {
public:
    void update() override { gameObject().rotate({0, 0, 2}); }
    static void describe(rs::TypeBuilder<SiteSpinner>&) {}
};
RAILSITE_SCRIPT(SiteSpinner)

/// Every `period` seconds of game time shows or hides its first child.
class SiteBlinker : public rs::Script {
public:
    float period = 0.3f;
    void start() override { startSequence(blink()); }
    rs::Sequence blink() {
        for (;;) {
            co_await wait(period);
            rs::GameObject& light = gameObject().child(0);
            light.setActive(!light.activeSelf());
            ++counters().toggles;
        }
    }
    static void describe(rs::TypeBuilder<SiteBlinker>& t) { t.field("period", &SiteBlinker::period); }
};
RAILSITE_SCRIPT(SiteBlinker)

/// A delayed call by name that schedules itself again.
class SitePinger : public rs::Script {
public:
    float delay = 0.5f;
    void start() override { invoke("Ping", delay); }
    void Ping() {
        ++counters().pings;
        invoke("Ping", delay);
    }
    static void describe(rs::TypeBuilder<SitePinger>& t) {
        t.field("delay", &SitePinger::delay);
        t.method("Ping", &SitePinger::Ping);
    }
};
RAILSITE_SCRIPT(SitePinger)

/// Moves along X between -reach and +reach of where it starts plus reach, at `speed` units a
/// second on physics ticks, and counts the trigger enters and leaves it meets.
class SiteMover : public rs::Script {
public:
    float reach = 2;
    float speed = 4;
    void start() override { origin_ = gameObject().localPosition() + rs::Vec3(reach, 0, 0); }
    void fixedUpdate() override {
        // Worked out from the tick count, so that a long run does not drift.
        ++ticks_;
        const double leg = 2 * reach / speed / rs::Engine::kPhysicsStep;  // ticks a way
        const double phase = std::fmod(static_cast<double>(ticks_), 2 * leg);
        const double along = phase < leg ? phase / leg : 2 - phase / leg;
        gameObject().setLocalPosition(origin_ + rs::Vec3(static_cast<float>(-reach + 2 * reach * along), 0, 0));
    }
    void onTriggerEnter(rs::Collider&) override { ++counters().enters; }
    void onTriggerExit(rs::Collider&) override { ++counters().leaves; }
    static void describe(rs::TypeBuilder<SiteMover>& t) {
        t.field("reach", &SiteMover::reach);
        t.field("speed", &SiteMover::speed);
    }

private:
    rs::Vec3 origin_{0};
    long ticks_ = 0;
};
RAILSITE_SCRIPT(SiteMover)

}  // namespace site_sim

// The frame loop, scene loading, the scheduler of timed sequences and delayed calls, and
// the content-fault guard.
#include "engine/engine.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <iterator>

#include "engine/registry.hpp"

namespace rs {

namespace {
// Waits compare scaled time with a little slack: frame times are floats, so adding 0.1 ten
// times, or 0.02 for 175 s, falls short of the sum by a few millionths of the wait.
double readyAt(double due, double wait) { return due - 1e-6 * (1.0 + std::fabs(wait)); }
}  // namespace

Engine::Engine(Options options) : options_(std::move(options)) {
    trace_.clock = [this] { return time_; };
    std::error_code ec;
    std::filesystem::create_directories(options_.saveDir, ec);
    store_ = std::make_unique<ProgressStore>(options_.saveDir / "progress.db", &trace_);
    analytics_ = std::make_unique<Analytics>(trace_, options_.saveDir / "analytics.jsonl");
    const auto settingsFile = options_.saveDir / "settings.json";
    if (std::filesystem::exists(settingsFile, ec)) {
        const std::string err = settings_.loadFile(settingsFile);
        if (!err.empty()) std::cerr << "railsite: " << err << "\n";
    }
}

Engine::~Engine() {
    if (scene_) scene_->shutdown();
    scene_.reset();
    flushEchoRepeats();
    for (auto& r : runs_)
        if (r.handle) r.handle.destroy();
    runs_.clear();
}

void Engine::reopenStore() {
    store_.reset();
    store_ = std::make_unique<ProgressStore>(options_.saveDir / "progress.db", &trace_);
}

// --- the frame ------------------------------------------------------------------------

void Engine::frame(float realSeconds) {
    if (!(realSeconds > 0)) realSeconds = 0;  // a clock that steps back (or NaN) stops time
    ++frameCount_;
    unscaledDelta_ = realSeconds;
    deltaTime_ = realSeconds * timeScale_;
    time_ += deltaTime_;
    if (frameCount_ == 1) analytics_->becomeReady();
    if (!scene_) return;

    // 1. Set-up of components that were switched on since the last frame.
    runPendingStarts();

    // 2. Physics ticks in fixed steps of scaled time.
    physicsAccumulator_ += deltaTime_;
    while (physicsAccumulator_ >= kPhysicsStep - 1e-6f) {
        physicsAccumulator_ -= kPhysicsStep;
        physicsTick();
    }
    if (physicsAccumulator_ < 0) physicsAccumulator_ = 0;

    // 3. Frame ticks.
    runPendingStarts();
    forEachEnabled(Scene::kUpdateList, &Component::update, "update");

    // 4. Timed sequences and delayed calls that have come due.
    runDue();

    // 5. Late frame ticks.
    forEachEnabled(Scene::kLateUpdateList, &Component::lateUpdate, "lateUpdate");

    // 6. A scene load requested during the frame.
    if (pendingLoad_) performLoad();

    // 7. Objects destroyed during the frame.
    if (scene_) scene_->collectDestroyed();
}

void Engine::runPendingStarts() {
    // Nothing was switched on since the last pass, so no component can be waiting for set-up.
    if (!startsPending_) return;
    startsPending_ = false;
    auto& list = scene_->components();
    for (std::size_t i = 0; i < list.size(); ++i) {
        Component* c = list[i];
        if (c && c->hookEnabled_ && !c->started_) {
            c->started_ = true;
            scene_->joinTickLists(*c);
            guarded(*c, "start", [c] { c->start(); });
        }
    }
}

void Engine::forEachEnabled(int listIndex, void (Component::*hook)(), const char* name) {
    Scene::TickList& list = scene_->tickLists_[listIndex];
    // The list holds only components set up and switched on, and runs through them, so that
    // walking it reads only the line of each that its hook reads anyway. A long one outgrows
    // the caches; components made one after another lie one after another (see
    // line_pool.hpp), which the processor's own prefetching follows, and so do their objects.
    // Components added during the pass have had no set-up yet and are not in it; one
    // switched on during the pass joins it in its place, and is called if that is still ahead.
    Component* before = nullptr;
    for (Component* c = list.first; c;) {
        if (c->hookEnabled_ && c->started_) {
            try {
                (c->*hook)();
            } catch (const std::exception& e) {
                reportFault(*c, name, e);
            }
            // Read after the hook, which may have put one next (on a line just read).
            before = c;
            c = c->nextTick_[listIndex];
        } else {
            // Switched off since it joined: it leaves until it is switched on again.
            Component* next = c->nextTick_[listIndex];
            if (before)
                before->nextTick_[listIndex] = next;
            else
                list.first = next;
            if (list.last == c) list.last = before;
            c->nextTick_[listIndex] = nullptr;
            c->onTickLists_ &= static_cast<std::uint8_t>(~(1u << listIndex));
            c = next;
        }
    }
}

void Engine::physicsTick() {
    forEachEnabled(Scene::kFixedUpdateList, &Component::fixedUpdate, "fixedUpdate");
    contacts_.clear();
    scene_->physics().step(kPhysicsStep, contacts_);
    dispatchContacts();
}

void Engine::dispatchContacts() {
    static const char* names[] = {"onTriggerEnter", "onTriggerStay", "onTriggerExit", "onCollisionEnter"};
    auto deliver = [this](ContactEvent::Kind kind, Collider& self, Collider& other) {
        auto toObject = [&](GameObject& o) {
            if (!o.contactHooks_) return;  // nothing on it hears reports
            for (std::size_t i = 0; i < o.components().size(); ++i) {
                Component* c = o.components()[i].get();
                if (!c->hookEnabled_ || !c->started_) continue;
                if (kind == ContactEvent::TriggerStay && !c->hearsStay_) continue;
                try {
                    switch (kind) {
                        case ContactEvent::TriggerEnter: c->onTriggerEnter(other); break;
                        case ContactEvent::TriggerStay: c->onTriggerStay(other); break;
                        case ContactEvent::TriggerExit: c->onTriggerExit(other); break;
                        case ContactEvent::CollisionEnter: c->onCollisionEnter(other); break;
                    }
                } catch (const std::exception& e) {
                    reportFault(*c, names[kind], e);
                }
            }
        };
        toObject(self.gameObject());
        RigidBody* body = self.attachedRigidBody();
        if (body && &body->gameObject() != &self.gameObject()) toObject(body->gameObject());
    };
    // In a large scene the colliders reported lie anywhere in memory: each report's colliders,
    // their objects, the objects' lists and the components on them, and what finding a
    // collider's body reads, are asked for a few reports ahead, step by step along that chain.
    const std::size_t n = contacts_.size();
    auto ahead = [&](std::size_t k, auto&& ask) {
        if (k < n) ask(*contacts_[k].a), ask(*contacts_[k].b);
    };
    for (std::size_t i = 0; i < contacts_.size(); ++i) {
        ahead(i + 8, [](const Collider& c) { __builtin_prefetch(&c); });
        ahead(i + 6, [](const Collider& c) {
            __builtin_prefetch(&c.gameObject());
            c.prefetchAttached(0);
        });
        ahead(i + 4, [](const Collider& c) {
            // An object with no contact hook has none of its components read.
            if (c.gameObject().contactHooks_) __builtin_prefetch(&c.gameObject().components());
            c.prefetchAttached(1);
        });
        ahead(i + 3, [](const Collider& c) {
            if (c.gameObject().contactHooks_) __builtin_prefetch(c.gameObject().components().data());
        });
        ahead(i + 2, [](const Collider& c) {
            if (!c.gameObject().contactHooks_) return;
            for (const auto& comp : c.gameObject().components()) __builtin_prefetch(comp.get());
        });
        ContactEvent ev = contacts_[i];
        // A handler earlier in this tick may have switched a collider off or hidden it.
        if (ev.kind != ContactEvent::TriggerExit && (!ev.a->isActiveAndEnabled() || !ev.b->isActiveAndEnabled()))
            continue;
        deliver(ev.kind, *ev.a, *ev.b);
        if (ev.kind != ContactEvent::TriggerExit && (!ev.a->isActiveAndEnabled() || !ev.b->isActiveAndEnabled()))
            continue;
        deliver(ev.kind, *ev.b, *ev.a);
    }
}

// --- scene loading --------------------------------------------------------------------

int Engine::sceneIndex(const std::string& name) const {
    for (std::size_t i = 0; i < options_.scenes.size(); ++i)
        if (options_.scenes[i].name == name) return static_cast<int>(i);
    return -1;
}

void Engine::requestLoad(const std::string& name) {
    const int i = sceneIndex(name);
    if (i < 0) {
        debugLog("Scene '" + name + "' couldn't be loaded because it is not in the build");
        return;
    }
    pendingLoad_ = i;
}

void Engine::requestLoad(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= static_cast<int>(options_.scenes.size())) {
        debugLog("Scene with build index " + std::to_string(buildIndex) + " couldn't be loaded");
        return;
    }
    pendingLoad_ = buildIndex;
}

void Engine::performLoad() {
    const int index = *pendingLoad_;
    pendingLoad_.reset();
    try {
        loadEntry(index);
    } catch (const ContentError& e) {
        // The old scene stays; the broken one is named on the console.
        std::cerr << "railsite: " << e.what() << "\n";
        trace_.add("fault", e.what());
    }
}

void Engine::loadSceneNow(const std::string& name) {
    const int i = sceneIndex(name);
    if (i < 0) throw ContentError("no scene named '" + name + "' in the build");
    loadEntry(i);
}

void Engine::loadSceneNow(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= static_cast<int>(options_.scenes.size()))
        throw ContentError("no scene with build index " + std::to_string(buildIndex));
    loadEntry(buildIndex);
}

void Engine::loadEntry(int index) {
    const SceneEntry& entry = options_.scenes[static_cast<std::size_t>(index)];
    if (onSceneLoading) onSceneLoading();
    // Build first: a malformed file must not cost the player the scene they are in.
    std::unique_ptr<Scene> next = options_.builder(*this, entry, index);
    pendingLoad_.reset();
    if (scene_) {
        scene_->shutdown();
        scene_.reset();
    }
    physicsAccumulator_ = 0;
    scene_ = std::move(next);
    trace_.add("scene", entry.name);
    scene_->activate();
    runPendingStarts();
    if (onSceneLoaded) onSceneLoaded(*scene_);
}

// --- timed sequences and delayed calls ------------------------------------------------

void Engine::startSequence(Component& owner, Sequence s) {
    Sequence::Handle h = s.release();
    if (!h) return;
    auto& p = h.promise();
    p.owner = &owner;
    if (!owner.gameObject().activeInHierarchy()) {
        // A hidden object runs no sequences; the start is refused as it would be ended at once.
        h.destroy();
        return;
    }
    runs_.push_back(Run{h, &owner, time_, time_, order_++});
    p.slot = runs_.size() - 1;
    p.nextOfOwner = owner.firstRun_;
    if (owner.firstRun_) owner.firstRun_->prevOfOwner = &p;
    owner.firstRun_ = &p;
    resume(runs_.size() - 1);
}

void Engine::resume(std::size_t i) {
    Sequence::Handle h = runs_[i].handle;
    runs_[i].executing = true;
    ++resumeDepth_;
    h.resume();
    --resumeDepth_;
    // Index i still names this run: nothing compacts the list while a run is executing.
    Run& r = runs_[i];
    r.executing = false;
    auto& p = h.promise();
    if (p.fault) {
        try {
            std::rethrow_exception(p.fault);
        } catch (const std::exception& e) {
            reportFault(*r.owner, "timed sequence", e);
        } catch (...) {
        }
        p.fault = nullptr;
        r.cancelled = true;
    }
    if (h.done() || r.cancelled) {
        if (r.listed) unlistRun(r);
        h.destroy();
        r.handle = {};
        ++deadRuns_;
    } else if (p.waiting) {
        p.waiting = false;
        r.due = time_ + p.waitSeconds;
        r.ready = readyAt(r.due, p.waitSeconds);
        r.order = order_++;
    }
    if (r.handle) nextRunReady_ = std::min(nextRunReady_, r.ready);
    compactRuns();
}

void Engine::unlistRun(Run& r) {
    auto& p = r.handle.promise();
    if (p.prevOfOwner)
        p.prevOfOwner->nextOfOwner = p.nextOfOwner;
    else
        r.owner->firstRun_ = p.nextOfOwner;
    if (p.nextOfOwner) p.nextOfOwner->prevOfOwner = p.prevOfOwner;
    p.prevOfOwner = p.nextOfOwner = nullptr;
    r.listed = false;
}

void Engine::compactRuns() {
    if (resumeDepth_ > 0 || inScheduler_ || deadRuns_ == 0) return;
    // Empty places at the end go at once; the others once they are half of the list.
    while (!runs_.empty() && !runs_.back().handle) {
        runs_.pop_back();
        --deadRuns_;
    }
    if (deadRuns_ == 0 || deadRuns_ * 2 < runs_.size()) return;
    std::size_t n = 0;
    for (std::size_t i = 0; i < runs_.size(); ++i) {
        if (!runs_[i].handle) continue;
        if (n != i) {
            runs_[n] = runs_[i];
            runs_[n].handle.promise().slot = n;
        }
        ++n;
    }
    runs_.resize(n);
    deadRuns_ = 0;
}

void Engine::endSequences(Component& owner) {
    Sequence::promise_type* p = owner.firstRun_;
    if (!p) return;
    owner.firstRun_ = nullptr;
    while (p) {
        Sequence::promise_type* next = p->nextOfOwner;
        p->prevOfOwner = p->nextOfOwner = nullptr;
        Run& r = runs_[p->slot];
        r.listed = false;
        if (r.executing) {
            r.cancelled = true;  // its frame is on the stack: destroyed when it suspends
        } else {
            r.handle.destroy();
            r.handle = {};
            ++deadRuns_;
        }
        p = next;
    }
    compactRuns();
}

std::size_t Engine::runningSequences() const {
    std::size_t n = 0;
    for (auto& r : runs_)
        if (r.handle && !r.cancelled) ++n;
    return n;
}

void Engine::invoke(Component& owner, const std::string& method, float delay) {
    const MethodInfo* m = owner.type().method(method);
    if (!m || m->argIndex != 0) {
        debugLog("Trying to Invoke method: " + owner.typeName() + "." + method + " couldn't be called.");
        return;
    }
    ++owner.pendingCalls_;
    calls_.push_back(Call{&owner, owner.liveness(), m, time_ + delay, readyAt(time_ + delay, delay), order_++,
                          owner.callRound_});
    nextCallReady_ = std::min(nextCallReady_, calls_.back().ready);
}

void Engine::endDelayedCalls(Component& owner) {
    if (owner.pendingCalls_ == 0) return;
    // A new round: the calls asked in the old one are no longer live.
    ++owner.callRound_;
    deadCalls_ += owner.pendingCalls_;
    owner.pendingCalls_ = 0;
    if (deadCalls_ * 2 >= calls_.size()) sweepCalls();
}

void Engine::sweepCalls() {
    // Owners already gone are known by their liveness alone: their memory is not read.
    std::erase_if(calls_, [](const Call& c) { return !callLive(c); });
    deadCalls_ = 0;
}

void Engine::runDue() {
    // Gather what is due, earliest first; runs and calls started now wait for the next frame.
    due_.clear();
    dueCalls_.clear();
    const bool runsDue = time_ >= nextRunReady_, callsDue = time_ >= nextCallReady_;
    if (!runsDue && !callsDue) return;
    // A bound is worked out again from what is not due now; what runs now lowers it again.
    if (runsDue) {
        double next = INFINITY;
        for (std::size_t i = 0; i < runs_.size(); ++i) {
            const Run& r = runs_[i];
            if (!r.handle || r.cancelled) continue;
            if (r.ready <= time_)
                due_.push_back({static_cast<std::uint32_t>(i), false});
            else
                next = std::min(next, r.ready);
        }
        nextRunReady_ = next;
    }
    const std::size_t dueRuns = due_.size();
    if (callsDue) {
        double next = INFINITY;
        // One pass takes out what is due, in order, and leaves out the ended calls among it.
        std::size_t kept = 0;
        for (std::size_t i = 0; i < calls_.size(); ++i) {
            Call& c = calls_[i];
            if (c.ready <= time_) {
                if (callLive(c)) {
                    --c.owner->pendingCalls_;
                    dueCalls_.push_back(std::move(c));
                } else if (deadCalls_ > 0) {
                    --deadCalls_;
                }
                continue;
            }
            next = std::min(next, c.ready);
            if (kept != i) calls_[kept] = std::move(c);
            ++kept;
        }
        calls_.erase(calls_.begin() + static_cast<std::ptrdiff_t>(kept), calls_.end());
        for (std::size_t i = 0; i < dueCalls_.size(); ++i)
            due_.push_back({static_cast<std::uint32_t>(i), true});
        nextCallReady_ = next;
    }
    if (due_.empty()) return;
    // The runs and the calls are each usually gathered in order already (they were scheduled
    // in due order): then the two are merged, or nothing is done at all.
    const auto earlier = [this](const Due& a, const Due& b) {
        const double ad = a.call ? dueCalls_[a.index].due : runs_[a.index].due;
        const double bd = b.call ? dueCalls_[b.index].due : runs_[b.index].due;
        if (ad != bd) return ad < bd;
        return (a.call ? dueCalls_[a.index].order : runs_[a.index].order) <
               (b.call ? dueCalls_[b.index].order : runs_[b.index].order);
    };
    const auto callsFrom = due_.begin() + static_cast<std::ptrdiff_t>(dueRuns);
    if (!std::is_sorted(due_.begin(), callsFrom, earlier) || !std::is_sorted(callsFrom, due_.end(), earlier)) {
        std::sort(due_.begin(), due_.end(), earlier);
    } else if (callsFrom != due_.begin() && callsFrom != due_.end() && earlier(*callsFrom, *(callsFrom - 1))) {
        dueMerged_.clear();
        std::merge(due_.begin(), callsFrom, callsFrom, due_.end(), std::back_inserter(dueMerged_), earlier);
        due_.swap(dueMerged_);
    }
    inScheduler_ = true;  // run indices stay valid until every due one has had its turn
    // Many come due at once in a large scene: a run's frame and its owner a few places ahead
    // are asked for early, then the owner's object (its flags and transform, and the line
    // with its children and components).
    const auto prefetchOwner = [this](const Due& d, bool object) {
        const Component* owner = d.call ? dueCalls_[d.index].owner : runs_[d.index].owner;
        if (!object) {
            __builtin_prefetch(owner);
            if (!d.call) __builtin_prefetch(runs_[d.index].handle.address());
        } else if (d.call ? dueCalls_[d.index].life->alive : bool(runs_[d.index].handle)) {
            // Only an owner still there is read.
            __builtin_prefetch(owner->object_);
            __builtin_prefetch(&owner->object_->children_);
        }
    };
    constexpr std::size_t kOwnerAhead = 8, kObjectAhead = 4;
    for (std::size_t k = 0; k < due_.size(); ++k) {
        if (k + kOwnerAhead < due_.size()) prefetchOwner(due_[k + kOwnerAhead], false);
        if (k + kObjectAhead < due_.size()) prefetchOwner(due_[k + kObjectAhead], true);
        const Due& d = due_[k];
        if (d.call) {
            const Call& c = dueCalls_[d.index];
            if (!callLive(c)) continue;  // its owner's calls were ended earlier in this pass
            Component* owner = c.owner;
            const MethodInfo* m = c.method;
            guarded(*owner, m->name.c_str(), [&] { m->call(*owner, MethodArg{}); });
        } else if (runs_[d.index].handle && !runs_[d.index].cancelled) {
            resume(d.index);
        }
    }
    inScheduler_ = false;
    // The calls let go of their owners' liveness now, while its memory was just read.
    dueCalls_.clear();
    compactRuns();
}

// --- faults and services --------------------------------------------------------------

void Engine::reportFault(const Component& where, const char* handler, const std::exception& e) {
    std::string line = "content fault: " + where.typeName() + " on '" + where.gameObject().path() + "', " +
                       handler + ": " + e.what();
    std::cerr << line << "\n";
    trace_.add("fault", line);
}

void Engine::debugLog(const std::string& line) {
    if (options_.echoConsole) {
        if (lastEcho_ && line == *lastEcho_) {
            ++echoRepeats_;
        } else {
            flushEchoRepeats();
            std::cerr << line << "\n";
            lastEcho_ = line;
        }
    }
    trace_.add("console", line);
}

void Engine::flushEchoRepeats() {
    if (echoRepeats_ == 0) return;
    std::cerr << "  (the line above came " << echoRepeats_ << " more time" << (echoRepeats_ == 1 ? "" : "s") << ")\n";
    echoRepeats_ = 0;
}

void Engine::quit() {
    quit_ = true;
    trace_.add("quit", "application quit requested");
}

}  // namespace rs

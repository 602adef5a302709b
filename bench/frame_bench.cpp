// Cost of the frame loop: frame-tick dispatch per script against a bare virtual call, one
// resume of a timed sequence, and one whole frame of the shipped gameplay scene, with the
// heap allocations such frames make (global operator new, aligned or not, is counted in this
// program).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <vector>

#include "app/cli.hpp"
#include "engine/content.hpp"
#include "engine/particles.hpp"
#include "engine/script.hpp"

namespace {
std::atomic<long> gAllocations{0};
}  // namespace

// The replacements are never inlined: inlined, g++ sees free() meet a pointer from `new` at
// the call sites and warns about a mismatch that is none (both halves are replaced here).
[[gnu::noinline]] void* operator new(std::size_t n) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void* operator new[](std::size_t n) { return ::operator new(n); }
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
// Over-aligned types (scene objects, components) come through these.
[[gnu::noinline]] void* operator new(std::size_t n, std::align_val_t a) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    const std::size_t align = static_cast<std::size_t>(a);
    if (void* p = std::aligned_alloc(align, (n + align - 1) / align * align)) return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void* operator new[](std::size_t n, std::align_val_t a) { return ::operator new(n, a); }
[[gnu::noinline]] void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace {

// The least a script can do on a frame tick.
class BnTrivial : public rs::Script {
public:
    long ticks = 0;
    void update() override { ++ticks; }
    static void describe(rs::TypeBuilder<BnTrivial>&) {}
};
RAILSITE_SCRIPT(BnTrivial)

// Keeps `runs` sequences that wait 0 s and so resume on every frame.
class BnLooper : public rs::Script {
public:
    long steps = 0;
    rs::Sequence Loop() {
        for (;;) {
            co_await wait(0);
            ++steps;
        }
    }
    static void describe(rs::TypeBuilder<BnLooper>&) {}
};
RAILSITE_SCRIPT(BnLooper)

std::filesystem::path scratchDir(const char* what) {
    return std::filesystem::temp_directory_path() /
           (std::string("railsite-bench-") + what + "-" + std::to_string(::getpid()));
}

// An engine over a scene built in code.
struct CodeScene {
    explicit CodeScene(std::function<void(rs::Scene&)> build)
        : save(scratchDir("code")),
          engine(rs::Engine::Options{{{"Bench", ""}},
                                     [build](rs::Engine& e, const rs::SceneEntry& entry, int index) {
                                         auto s = std::make_unique<rs::Scene>(e, entry.name, index);
                                         build(*s);
                                         return s;
                                     },
                                     save,
                                     false}) {
        engine.loadSceneNow(0);
        for (int i = 0; i < 10; ++i) engine.frame(0.02f);  // set-up done, buffers at their size
    }
    ~CodeScene() {
        std::error_code ec;
        std::filesystem::remove_all(save, ec);
    }
    std::filesystem::path save;
    rs::Engine engine;
};

// Reports heap allocations per iteration of what ran since `before`.
void reportAllocations(benchmark::State& state, long before) {
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(gAllocations.load() - before) / static_cast<double>(state.iterations()));
}

// The floor: a plain virtual call of update() over the same N script objects.
void BM_BareVirtualCall(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    CodeScene app([n](rs::Scene& s) {
        for (int i = 0; i < n; ++i) s.addRoot("Script" + std::to_string(i)).addComponent<BnTrivial>();
    });
    const std::vector<rs::Component*> list = app.engine.scene()->components();
    for (auto _ : state) {
        for (rs::Component* c : list) c->update();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BareVirtualCall)->Arg(100)->Arg(1000)->Arg(10000);

// One frame at time scale 0 (no physics tick): frame ticks and late frame ticks for N scripts.
void BM_FrameTickDispatch(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    CodeScene app([n](rs::Scene& s) {
        for (int i = 0; i < n; ++i) s.addRoot("Script" + std::to_string(i)).addComponent<BnTrivial>();
    });
    app.engine.setTimeScale(0);
    const long before = gAllocations.load();
    for (auto _ : state) app.engine.frame(0.02f);
    reportAllocations(state, before);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FrameTickDispatch)->Arg(100)->Arg(1000)->Arg(10000);

// One whole frame with one physics tick, for N scripts.
void BM_FrameWithPhysicsTick(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    CodeScene app([n](rs::Scene& s) {
        for (int i = 0; i < n; ++i) s.addRoot("Script" + std::to_string(i)).addComponent<BnTrivial>();
    });
    const long before = gAllocations.load();
    for (auto _ : state) app.engine.frame(0.02f);
    reportAllocations(state, before);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FrameWithPhysicsTick)->Arg(1000);

// One whole frame with N particle effects sending steadily, each full at 64 particles.
void BM_FrameWithParticles(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    CodeScene app([n](rs::Scene& s) {
        for (int i = 0; i < n; ++i) {
            auto& ps = s.addRoot("Dust" + std::to_string(i)).addComponent<rs::ParticleSystem>();
            ps.rate = 200;
            ps.maxParticles = 64;
        }
    });
    const long before = gAllocations.load();
    for (auto _ : state) app.engine.frame(0.02f);
    reportAllocations(state, before);
    state.SetItemsProcessed(state.iterations() * state.range(0) * 64);
}
BENCHMARK(BM_FrameWithParticles)->Arg(10)->Arg(100);

// Resuming timed sequences: `runs` runs that each resume once a frame.
void BM_SequenceResume(benchmark::State& state) {
    const int runs = static_cast<int>(state.range(0));
    BnLooper* looper = nullptr;
    CodeScene app([&](rs::Scene& s) { looper = &s.addRoot("Looper").addComponent<BnLooper>(); });
    for (int i = 0; i < runs; ++i) looper->startSequence(looper->Loop());
    for (int i = 0; i < 10; ++i) app.engine.frame(0.02f);
    const long before = gAllocations.load();
    for (auto _ : state) app.engine.frame(0.02f);
    reportAllocations(state, before);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SequenceResume)->Arg(1)->Arg(100)->Arg(1000);

// One frame of the shipped gameplay scene, level 4 chosen, after its set-up has settled.
void BM_GamePlayFrame(benchmark::State& state) {
    const auto save = scratchDir("gameplay");
    std::filesystem::remove_all(save);
    rs::ContentLoader loader(railsite::findContentDir(std::nullopt));
    rs::Engine engine(rs::Engine::Options{loader.buildList(), loader.builder(), save, false});
    engine.store().setInt("Level_No", 4);
    engine.loadSceneNow("GamePlay");
    for (int i = 0; i < 250; ++i) engine.frame(0.02f);  // five seconds in: intro steps have run
    const long before = gAllocations.load();
    for (auto _ : state) engine.frame(0.02f);
    reportAllocations(state, before);
    state.counters["components"] = static_cast<double>(engine.scene()->components().size());
    std::error_code ec;
    std::filesystem::remove_all(save, ec);
}
BENCHMARK(BM_GamePlayFrame);

}  // namespace

BENCHMARK_MAIN();

// The start-up timeline: a clock read at the earliest static initialiser, the processor time
// used before it, and lines on standard error when asked for.
#include "desktop/startup_timeline.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#if defined(__linux__)
#include <unistd.h>
#endif

namespace railsite::desktop {

namespace {

using Clock = std::chrono::steady_clock;

struct Origin {
    Clock::time_point reached;  // the first static initialiser
    double before = 0;          // processor time used before it, ms
    double last = 0;            // the mark before, ms since the process began
    bool print = false;
};

Origin makeOrigin() {
    Origin o;
    o.reached = Clock::now();
#ifdef CLOCK_PROCESS_CPUTIME_ID
    timespec cpu{};
    if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu) == 0) o.before = cpu.tv_sec * 1e3 + cpu.tv_nsec / 1e6;
#endif
    const char* env = std::getenv("RAILSITE_STARTUP_TIMES");
    o.print = env && *env && std::strcmp(env, "0") != 0;
    o.last = o.before;
    return o;
}

// Made before every other static object of the program (they may start the clock running).
#if defined(__GNUC__)
__attribute__((init_priority(101)))
#endif
Origin origin = makeOrigin();

// The process's resident memory and the most it has held, in MB, where the system says (Linux):
// both 0 elsewhere.
struct Resident {
    double now = 0, peak = 0;
};

Resident residentMemory() {
    Resident r;
#if defined(__linux__)
    if (std::FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[128];
        while (std::fgets(line, sizeof line, f)) {
            long kb = 0;
            if (std::sscanf(line, "VmRSS: %ld", &kb) == 1) r.now = kb / 1024.0;
            if (std::sscanf(line, "VmHWM: %ld", &kb) == 1) r.peak = kb / 1024.0;
        }
        std::fclose(f);
    }
#endif
    return r;
}

}  // namespace

double millisecondsSinceProcessStart() {
    return origin.before + std::chrono::duration<double, std::milli>(Clock::now() - origin.reached).count();
}

void markStartup(const char* step, const char* detail) {
    if (!origin.print) return;
    static bool first = true;
    if (first) {
        first = false;
        std::fprintf(stderr, "start-up %8.1f ms %+7.1f  the executable and its libraries loaded (processor time)\n",
                     origin.before, origin.before);
    }
    const double now = millisecondsSinceProcessStart();
    const Resident memory = residentMemory();
    std::fprintf(stderr, "start-up %8.1f ms %+7.1f  %6.1f MB (peak %6.1f)  %s%s%s%s\n", now, now - origin.last,
                 memory.now, memory.peak, step, detail ? " (" : "", detail ? detail : "", detail ? ")" : "");
    origin.last = now;
}

}  // namespace railsite::desktop

// Where the window's start spends its time. With RAILSITE_STARTUP_TIMES set in the environment
// (to anything but 0), every step marked writes one line to standard error: the time since the
// process began, the time the step took since the mark before, and its name.
#pragma once

#include <future>

namespace railsite::desktop {

/// How the start's work that needs no GL is run with std::async: on a thread of its own while
/// the main thread opens the window, or, where there are no threads (the web build), when its
/// result is first wanted.
inline constexpr std::launch kAlongsideTheStart =
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    std::launch::deferred;
#else
    std::launch::async;
#endif

/// Marks the end of a start-up step, `detail` (if any) written after its name in brackets (a
/// no-op unless RAILSITE_STARTUP_TIMES is set). The first mark is preceded by a line for the
/// time before the program's first static initialiser.
void markStartup(const char* step, const char* detail = nullptr);

/// Milliseconds since the process began: the time on the clock since the program's first
/// static initialiser plus the processor time the process had used before it (executing the
/// file and loading its libraries, which is nearly all processor time when the disk's cache
/// holds them).
double millisecondsSinceProcessStart();

}  // namespace railsite::desktop

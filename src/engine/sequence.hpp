// Timed sequences: C++20 coroutines owned by a script that wait in scaled game seconds.
//
//   rs::Sequence Cam_Processing() {
//       co_await wait(2.5f);
//       ...
//   }
//   startSequence(Cam_Processing());
//
// Every start is a new run beside the others. Hiding the object ends its runs; so does
// destroying it. A ContentFault inside a run ends that run with a diagnostic line.
//
// g++ 12 destroys some temporaries inside a co_await expression twice: build values with
// non-trivial destructors (lambdas with captures, strings) in their own statement first.
#pragma once

#include "engine/coroutine.hpp"
#include <cstddef>
#include <exception>

namespace rs {

class Component;

/// The coroutine type of a timed sequence. Created suspended; `startSequence` runs it.
class Sequence {
public:
    struct promise_type {
        Component* owner = nullptr;
        std::exception_ptr fault;
        float waitSeconds = 0;  // the wait the run is suspended on
        bool waiting = false;
        // The scheduler's bookkeeping: where it keeps the run, and the owner's other runs
        // (a list through their frames), so that ending them costs what the owner has.
        std::size_t slot = 0;
        promise_type* prevOfOwner = nullptr;
        promise_type* nextOfOwner = nullptr;

        Sequence get_return_object() { return Sequence(Handle::from_promise(*this)); }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        coro::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { fault = std::current_exception(); }
    };
    using Handle = coro::coroutine_handle<promise_type>;

    Sequence() = default;
    explicit Sequence(Handle h) : h_(h) {}
    Sequence(Sequence&& o) noexcept : h_(o.h_) { o.h_ = {}; }
    Sequence& operator=(Sequence&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = o.h_;
            o.h_ = {};
        }
        return *this;
    }
    Sequence(const Sequence&) = delete;
    ~Sequence() {
        if (h_) h_.destroy();
    }

    /// Hands the coroutine over (to the scheduler).
    Handle release() {
        Handle h = h_;
        h_ = {};
        return h;
    }

private:
    Handle h_;
};

/// `co_await Wait{seconds}` suspends the run for that many scaled seconds.
struct Wait {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const noexcept {
        h.promise().waitSeconds = seconds;
        h.promise().waiting = true;
    }
    void await_resume() const noexcept {}
};

}  // namespace rs

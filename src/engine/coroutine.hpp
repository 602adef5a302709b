// The coroutine library types the engine uses. C++20 puts them in <coroutine>; libc++ 13 (the
// one emscripten 3.1 ships) still has only the Coroutines TS header, with the same types in
// std::experimental. Both compile the same `co_await` code.
#pragma once

#if __has_include(<coroutine>)
#include <coroutine>
namespace rs::coro {
using std::coroutine_handle;
using std::suspend_always;
}  // namespace rs::coro
#else
#include <experimental/coroutine>
namespace rs::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
}  // namespace rs::coro
#endif

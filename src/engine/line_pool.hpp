// Memory in whole cache lines for the engine's many small records (scene objects, components,
// physics records). Blocks of one size are cut one after another from large chunks, so that
// records made one after another (a scene as it loads) lie one after another, and a pass
// that walks them in that order streams through memory instead of jumping about the heap.
#pragma once

#include <cstddef>
#include <new>

namespace rs {

namespace line_pool {
/// A block of at least `bytes`, aligned to a cache line.
void* allocate(std::size_t bytes);
/// Gives back a block from allocate() of the same `bytes`.
void release(void* block, std::size_t bytes) noexcept;
}  // namespace line_pool

/// A base that puts a class's objects (and its derived classes') in the line pool.
struct InLinePool {
    static void* operator new(std::size_t bytes) { return line_pool::allocate(bytes); }
    static void* operator new(std::size_t bytes, std::align_val_t) { return line_pool::allocate(bytes); }
    static void operator delete(void* p, std::size_t bytes) noexcept { line_pool::release(p, bytes); }
    static void operator delete(void* p, std::size_t bytes, std::align_val_t) noexcept {
        line_pool::release(p, bytes);
    }
};

}  // namespace rs

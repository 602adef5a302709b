// The line pool: one run of chunks for each block size in lines. A freed block is reused by
// the next block of its size; a size with no block left in use starts again at the front of
// its first chunk, so that the next scene is laid out in the order it is made, like the first.
//
// Under AddressSanitizer blocks come from the ordinary heap, so that a use after free is
// still caught.
#include "engine/line_pool.hpp"

#include <mutex>
#include <vector>

namespace rs::line_pool {

namespace {

constexpr std::size_t kLine = 64;
// Larger blocks are rare and come from the ordinary heap.
constexpr std::size_t kMaxLines = 32;
constexpr std::size_t kChunkBytes = 64 * 1024;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif

struct FreeBlock {
    FreeBlock* next;
};

struct SizeClass {
    std::vector<char*> chunks;  // in the order they were taken
    std::size_t chunk = 0;      // the chunk blocks are cut from
    char* next = nullptr;
    char* end = nullptr;
    FreeBlock* freed = nullptr;
    std::size_t live = 0;
};

struct Pool {
    std::mutex lock;
    SizeClass sizes[kMaxLines + 1];
};

// Never destroyed: objects held by other statics may be freed after this file's statics are.
Pool& pool() {
    static Pool* p = new Pool;
    return *p;
}

std::size_t linesFor(std::size_t bytes) { return (bytes + kLine - 1) / kLine; }

void* cut(SizeClass& s, std::size_t blockBytes) {
    while (!s.next || s.next + blockBytes > s.end) {
        if (s.next) ++s.chunk;  // the current chunk is full
        if (s.chunk == s.chunks.size())
            s.chunks.push_back(static_cast<char*>(::operator new(kChunkBytes, std::align_val_t(kLine))));
        s.next = s.chunks[s.chunk];
        s.end = s.next + kChunkBytes;
    }
    void* block = s.next;
    s.next += blockBytes;
    return block;
}

}  // namespace

void* allocate(std::size_t bytes) {
    const std::size_t lines = linesFor(bytes ? bytes : 1);
    if (!kPooled || lines > kMaxLines) return ::operator new(lines * kLine, std::align_val_t(kLine));
    Pool& p = pool();
    std::lock_guard guard(p.lock);
    SizeClass& s = p.sizes[lines];
    void* block;
    if (s.freed) {
        block = s.freed;
        s.freed = s.freed->next;
    } else {
        block = cut(s, lines * kLine);
    }
    ++s.live;
    return block;
}

void release(void* block, std::size_t bytes) noexcept {
    if (!block) return;
    const std::size_t lines = linesFor(bytes ? bytes : 1);
    if (!kPooled || lines > kMaxLines) {
        ::operator delete(block, std::align_val_t(kLine));
        return;
    }
    Pool& p = pool();
    std::lock_guard guard(p.lock);
    SizeClass& s = p.sizes[lines];
    if (--s.live == 0) {
        // Nothing of this size is in use: the next blocks are cut from the front again.
        s.freed = nullptr;
        s.chunk = 0;
        s.next = nullptr;
        return;
    }
    auto* f = static_cast<FreeBlock*>(block);
    f->next = s.freed;
    s.freed = f;
}

}  // namespace rs::line_pool

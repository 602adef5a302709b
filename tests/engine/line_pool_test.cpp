// The line pool: blocks aligned to cache lines, laid out in the order they are asked for,
// never overlapping, reused when given back.
#include "engine/line_pool.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

TEST(LinePool, BlocksLieInOrderWithoutOverlapAndAFreedSizeStartsAgainAtTheFront) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "under the address checker blocks come from the ordinary heap";
#endif
    // 31 lines: a size nothing else in the engine asks for, so this test has it to itself.
    constexpr std::size_t kBytes = 30 * 64 + 1, kBlock = 31 * 64;
    std::vector<char*> blocks;
    for (int i = 0; i < 70; ++i) blocks.push_back(static_cast<char*>(rs::line_pool::allocate(kBytes)));
    int jumps = 0;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(blocks[i]) % 64, 0u) << i;
        if (i > 0 && blocks[i] != blocks[i - 1] + kBlock) ++jumps;
    }
    EXPECT_LE(jumps, 2) << "blocks asked for one after another lie one after another, chunk by chunk";
    std::vector<char*> sorted = blocks;
    std::sort(sorted.begin(), sorted.end());
    for (std::size_t i = 1; i < sorted.size(); ++i) EXPECT_GE(sorted[i] - sorted[i - 1], static_cast<long>(kBlock));

    // A block given back is the next one handed out; the others stay where they are.
    rs::line_pool::release(blocks[5], kBytes);
    EXPECT_EQ(rs::line_pool::allocate(kBytes), blocks[5]);
    // With every block back, the next ones are laid out from the front again.
    for (char* b : blocks) rs::line_pool::release(b, kBytes);
    void* first = rs::line_pool::allocate(kBytes);
    void* second = rs::line_pool::allocate(kBytes);
    EXPECT_EQ(first, blocks[0]);
    EXPECT_EQ(second, blocks[1]);
    rs::line_pool::release(first, kBytes);
    rs::line_pool::release(second, kBytes);
}

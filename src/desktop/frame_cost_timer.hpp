// What a frame costs, for holding it to the frame budget. With the GL context's timer queries
// (EXT_disjoint_timer_query) it is the time the GPU spent on the frame's drawing, read a
// frame or more later without waiting for it; without them, the time on the clock from the
// start of the frame's work to the end of its swap (which, with vsync, includes the wait
// for the screen's refresh: a frame that fits then reads as a whole refresh).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace railsite::desktop {

class FrameCostTimer {
public:
    /// Needs the GL context current; uses its timer queries when it has them.
    FrameCostTimer();
    ~FrameCostTimer();
    FrameCostTimer(const FrameCostTimer&) = delete;
    FrameCostTimer& operator=(const FrameCostTimer&) = delete;

    /// Whether the GPU's own timer is read.
    bool onGpu() const { return onGpu_; }
    /// Around the frame's drawing (GL commands) ...
    void beginDrawing();
    void endDrawing();
    /// ... and its whole work: from the start of play to the end of the swap.
    void beginFrame();
    void endFrame();
    /// The cost of the oldest frame measured and not yet taken, in ms; false when none is.
    bool nextCost(double& ms);

private:
    void collect();

    bool onGpu_ = false;
    static constexpr std::size_t kQueries = 4;
    std::array<unsigned, kQueries> queries_{};
    std::array<bool, kQueries> pending_{};
    std::size_t nextQuery_ = 0;   // the one the next frame uses
    std::size_t oldest_ = 0;      // the oldest pending one
    bool timing_ = false;         // a query is open
    std::uint64_t frameStart_ = 0;
    bool frameStarted_ = false;
    std::vector<double> costs_;
    std::size_t taken_ = 0;
};

}  // namespace railsite::desktop

// The picture's scale from frame costs: sequences of frame times and the steps they lead to.
#include "desktop/picture_scale.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using railsite::desktop::PictureScaleController;

namespace {

// `frames` frames that each cost `ms`, but every `every`th costs `otherMs`.
struct Frames {
    int frames;
    double ms;
    // 0 means that all frames of the run cost `ms`. Otherwise the count starts afresh with the
    // run: {90, 8, 12, 14} has 7 frames of 14 ms (the 12th, 24th, up to the 84th) and 83 of 8 ms.
    int every = 0;
    double otherMs = 0;
};

}  // namespace

TEST(PictureScale, FrameTimesGiveSteps) {
    // NaN makes every ordered comparison false, so a plain test for a cost below zero would let it
    // through. In the case that uses these, 3 of the 17 frames are left out and the 14 that count
    // are one short of the 15 a step down needs.
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    // A step down goes by the median: four frames of 10 ms and one of 100 average 28 ms, well over
    // the budget of about 16.7, yet nothing moves. A step up goes by a share of the last 90
    // frames: with one in five not fitting, 72 fit, which is short of 81, and the step stays.
    const struct {
        const char* what;
        std::vector<Frames> runs;
        // Counted over all the runs of a case. With runs of 15, 15 and 90 frames the step up comes
        // at 111: by then 30 + 81 frames have passed, and the last 90 hold 9 of 14 ms that do not
        // fit and 81 of 8 ms that do.
        std::vector<int> movesAt;  // the frames (counted from 1) after which the step changed
        std::size_t step;          // the step at the end
        // May lie past the smallest step: 9 is expected to end up as step 3.
        std::size_t from = 0;      // the step it starts at
    } cases[] = {
        {"well within the budget: full size", {{300, 10}}, {}, 0},
        {"at the budget exactly is not over it", {{300, 1000.0 / 60.0}}, {}, 0},
        {"over the budget: a step down once 15 frames say so", {{15, 25}}, {15}, 1},
        {"far over: a step every 15 frames down to the smallest, and no further", {{100, 40}}, {15, 30, 45}, 3},
        {"a slow frame in five does not move the median",
         {{4, 10}, {1, 100}, {4, 10}, {1, 100}, {4, 10}, {1, 100}, {4, 10}, {1, 100}, {4, 10}, {1, 100}},
         {},
         0},
        {"under the budget one step down, but not with room one step up: it stays (no flip-flop)",
         {{15, 20}, {300, 14}},
         {15},
         1},
        {"81 of the last 90 frames fitting step back up", {{15, 20}, {15, 14}, {90, 8}}, {15, 111}, 0},
        {"an odd frame that does not fit does not hold it back", {{15, 20}, {90, 8, 12, 14}}, {15, 105}, 0},
        {"one in five does", {{15, 20}, {300, 8, 5, 14}}, {15}, 1},
        {"with the smaller step alone measured, its share of pixels says what one step up costs",
         {{15, 20}, {90, 9.7}, {60, 9.7}},
         {15},
         1},
        {"and a frame that fits even then steps up", {{15, 20}, {90, 9.0}}, {15, 105}, 0},
        {"what the two steps cost around a move says it better: here a step up costs a quarter more",
         {{15, 20}, {15, 16}, {90, 10.5}},
         {15, 111},
         0},
        {"a step up that turns out too slow goes down again, and stays there",
         {{15, 20}, {90, 8}, {15, 18}, {300, 10.5}},
         {15, 105, 120},
         1},
        {"costs that are not costs are left out", {{1, nan}, {1, -1}, {1, inf}, {14, 25}}, {}, 0},
        {"started at the smallest: a step up after each 90 frames that fit, to full size",
         {{300, 5}},
         {90, 180, 270},
         0,
         3},
        {"started at the smallest with frames over the budget there: it stays", {{300, 25}}, {}, 3, 3},
        {"started past the smallest: at the smallest", {{15, 25}}, {}, 3, 9},
        {"started in the middle, too slow there: down from it", {{15, 25}}, {15}, 2, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new controller for each case, so no costs carry over. The budget is written just as in
        // the case that sits exactly on it, which makes the two doubles equal and tests the
        // boundary itself.
        PictureScaleController control(1000.0 / 60.0);
        if (c.from) control.startAt(c.from);
        std::vector<int> moves;
        int frame = 0;
        for (const Frames& run : c.runs)
            for (int i = 1; i <= run.frames; ++i) {
                ++frame;
                // addFrame tells whether this frame changed the step, so a move is noted at the
                // very frame that caused it.
                if (control.addFrame(run.every && i % run.every == 0 ? run.otherMs : run.ms)) moves.push_back(frame);
            }
        EXPECT_EQ(moves, c.movesAt);
        EXPECT_EQ(control.step(), c.step);
        // Compared exactly, since the scale has to be the table's own entry and not a value worked
        // out near it.
        EXPECT_EQ(control.scale(), PictureScaleController::kSteps[c.step]);
    }
}

// The size of the high look's 3D picture, picked from what frames cost: a step smaller when
// the recent frames take longer than the frame budget, a step larger only after a run of
// frames that would, nearly all of them, still fit at the larger size with room to spare. Plain logic: the window
// measures the frames (see FrameCostTimer) and hands the costs in.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

namespace railsite::desktop {

class PictureScaleController {
public:
    /// The shares of the window's width and height the picture is drawn at, largest first.
    static constexpr std::array<float, 4> kSteps{1.0f, 0.85f, 0.7f, 0.6f};
    /// Frames at one step whose median decides a step down.
    static constexpr std::size_t kJudged = 15;
    /// Of the last kRunUp frames at a step, at least kFitting must fit a step up before it is
    /// taken (a busy machine's odd slow frame does not hold it back; one in five does).
    static constexpr std::size_t kRunUp = 90;
    static constexpr int kFitting = 81;
    /// A frame fits a step up when its cost there is expected within this share of the budget.
    static constexpr double kHeadroom = 0.8;

    /// `budgetMs`: the time a frame may take (a refresh of the screen).
    explicit PictureScaleController(double budgetMs = 1000.0 / 60.0);

    void setBudget(double ms) { budget_ = ms; }
    /// Starts over at `step` (clamped to the smallest), with no frames judged yet: a renderer
    /// that is known to fill pixels slowly starts small and grows while its frames allow.
    void startAt(std::size_t step);
    double budget() const { return budget_; }
    /// Takes one frame's cost in ms (anything not a finite cost of 0 or more is ignored);
    /// true when the scale changed.
    bool addFrame(double ms);
    float scale() const { return kSteps[step_]; }
    std::size_t step() const { return step_; }
    /// What a frame would cost one step up, from one that costs `ms` here.
    double costOneStepUp(double ms) const;

private:
    void moveTo(std::size_t step);

    double budget_;
    std::size_t step_ = 0;
    std::vector<double> recent_;  // the costs at this step, at most kJudged of the latest
    std::size_t next_ = 0;        // where the next cost goes in recent_ once it is full
    std::array<bool, kRunUp> fits_{};  // whether each of the last frames at this step fits a step up
    std::size_t atStep_ = 0;           // frames at this step so far
    int fitting_ = 0;                  // how many of fits_ are true
    // For each step but the smallest: how much more a frame costs there than one step down,
    // from the medians on both sides of the last move between them (the share of pixels until
    // then: the most it can be, when all of a frame's cost is filling pixels).
    std::array<double, kSteps.size()> ratioUp_{};
    // A move just made: the median before it, to be set against the first one after it.
    double medianBeforeMove_ = 0;
    std::size_t movedFrom_ = 0;
};

}  // namespace railsite::desktop

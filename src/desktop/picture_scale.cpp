// The picture's scale from frame costs: down on a slow median, up after a run of frames
// that would nearly all fit one step up.
#include "desktop/picture_scale.hpp"

#include <algorithm>
#include <cmath>

namespace railsite::desktop {

namespace {

// How many times the pixels of step `step` the step above it has.
double pixelsUp(std::size_t step) {
    const double r = PictureScaleController::kSteps[step - 1] / PictureScaleController::kSteps[step];
    return r * r;
}

double medianOf(std::vector<double> costs) {
    const auto middle = costs.begin() + static_cast<std::ptrdiff_t>(costs.size() / 2);
    std::nth_element(costs.begin(), middle, costs.end());
    return *middle;
}

}  // namespace

PictureScaleController::PictureScaleController(double budgetMs) : budget_(budgetMs) {
    recent_.reserve(kJudged);
    for (std::size_t s = 1; s < kSteps.size(); ++s) ratioUp_[s] = pixelsUp(s);
}

double PictureScaleController::costOneStepUp(double ms) const { return step_ == 0 ? ms : ms * ratioUp_[step_]; }

bool PictureScaleController::addFrame(double ms) {
    if (!std::isfinite(ms) || ms < 0) return false;
    if (recent_.size() < kJudged) {
        recent_.push_back(ms);
    } else {
        recent_[next_] = ms;
        next_ = (next_ + 1) % kJudged;
    }
    const bool judged = recent_.size() == kJudged;
    const double median = judged ? medianOf(recent_) : 0;

    // The first median after a move, against the last one before it: what the larger of the
    // two steps costs more. Never more than its share of pixels, nor less than the same.
    if (judged && medianBeforeMove_ > 0) {
        const bool wentDown = movedFrom_ < step_;
        const double larger = wentDown ? medianBeforeMove_ : median;
        const double smaller = wentDown ? median : medianBeforeMove_;
        const std::size_t lower = std::max(movedFrom_, step_);
        ratioUp_[lower] = std::clamp(larger / std::max(smaller, 1e-3), 1.0, pixelsUp(lower));
        medianBeforeMove_ = 0;
    }

    if (judged && median > budget_ && step_ + 1 < kSteps.size()) {
        medianBeforeMove_ = median;
        moveTo(step_ + 1);
        return true;
    }
    if (step_ == 0) return false;
    bool& slot = fits_[atStep_ % kRunUp];
    if (atStep_ >= kRunUp && slot) --fitting_;
    slot = costOneStepUp(ms) <= kHeadroom * budget_;
    if (slot) ++fitting_;
    if (++atStep_ < kRunUp || fitting_ < kFitting) return false;
    medianBeforeMove_ = judged ? median : 0;
    moveTo(step_ - 1);
    return true;
}

void PictureScaleController::startAt(std::size_t step) {
    moveTo(std::min(step, kSteps.size() - 1));
    medianBeforeMove_ = 0;
}

void PictureScaleController::moveTo(std::size_t step) {
    movedFrom_ = step_;
    step_ = step;
    recent_.clear();
    next_ = 0;
    atStep_ = 0;
    fitting_ = 0;
}

}  // namespace railsite::desktop

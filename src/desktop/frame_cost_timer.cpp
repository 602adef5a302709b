// Frame costs from the GPU's timer queries, or from the clock.
#include "desktop/frame_cost_timer.hpp"

#include <SDL.h>

#include "desktop/gl.hpp"

namespace railsite::desktop {

FrameCostTimer::FrameCostTimer() {
    costs_.reserve(kQueries + 1);
#ifndef __EMSCRIPTEN__  // WebGL hides its timer behind another extension, often switched off
    onGpu_ = epoxy_has_gl_extension("GL_EXT_disjoint_timer_query");
    if (onGpu_) {
        glGenQueriesEXT(static_cast<GLsizei>(kQueries), queries_.data());
        GLint disjoint = 0;
        glGetIntegerv(GL_GPU_DISJOINT_EXT, &disjoint);  // reading it clears it
    }
#endif
}

FrameCostTimer::~FrameCostTimer() {
#ifndef __EMSCRIPTEN__
    if (onGpu_) glDeleteQueriesEXT(static_cast<GLsizei>(kQueries), queries_.data());
#endif
}

void FrameCostTimer::beginDrawing() {
#ifndef __EMSCRIPTEN__
    if (!onGpu_ || timing_) return;
    collect();
    // All queries still waiting for the GPU: this frame goes untimed rather than wait.
    if (pending_[nextQuery_]) return;
    glBeginQueryEXT(GL_TIME_ELAPSED_EXT, queries_[nextQuery_]);
    timing_ = true;
#endif
}

void FrameCostTimer::endDrawing() {
#ifndef __EMSCRIPTEN__
    if (!timing_) return;
    glEndQueryEXT(GL_TIME_ELAPSED_EXT);
    timing_ = false;
    pending_[nextQuery_] = true;
    nextQuery_ = (nextQuery_ + 1) % kQueries;
#endif
}

void FrameCostTimer::beginFrame() {
    if (onGpu_) return;
    frameStart_ = SDL_GetPerformanceCounter();
    frameStarted_ = true;
}

void FrameCostTimer::endFrame() {
    if (onGpu_ || !frameStarted_) return;
    frameStarted_ = false;
    costs_.push_back(static_cast<double>(SDL_GetPerformanceCounter() - frameStart_) * 1000.0 /
                     static_cast<double>(SDL_GetPerformanceFrequency()));
}

// Reads the answers the GPU has, oldest first, without waiting; a disjoint answer (the GPU's
// clock jumped: a power state changed, another program took it) is dropped.
void FrameCostTimer::collect() {
#ifndef __EMSCRIPTEN__
    if (!onGpu_) return;
    while (pending_[oldest_]) {
        GLuint available = 0;
        glGetQueryObjectuivEXT(queries_[oldest_], GL_QUERY_RESULT_AVAILABLE_EXT, &available);
        if (!available) break;
        GLuint64 nanoseconds = 0;
        glGetQueryObjectui64vEXT(queries_[oldest_], GL_QUERY_RESULT_EXT, &nanoseconds);
        GLint disjoint = 0;
        glGetIntegerv(GL_GPU_DISJOINT_EXT, &disjoint);
        if (!disjoint) costs_.push_back(static_cast<double>(nanoseconds) / 1e6);
        pending_[oldest_] = false;
        oldest_ = (oldest_ + 1) % kQueries;
    }
#endif
}

bool FrameCostTimer::nextCost(double& ms) {
    if (taken_ == costs_.size()) {
        costs_.clear();  // the storage stays: a steady frame allocates nothing
        taken_ = 0;
        collect();
        if (costs_.empty()) return false;
    }
    ms = costs_[taken_++];
    return true;
}

}  // namespace railsite::desktop

// The run's timestamped trace.
#include "engine/trace.hpp"

namespace rs {

void Trace::add(std::string kind, std::string text) {
    TraceEntry e{clock ? clock() : 0.0, std::move(kind), std::move(text)};
    entries_.push_back(e);
    if (sink) sink(entries_.back());
}

}  // namespace rs

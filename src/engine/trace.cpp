// The run's timestamped trace.
#include "engine/trace.hpp"

namespace rs {

void Trace::add(std::string kind, std::string text) {
    TraceEntry e{clock ? clock() : 0.0, std::move(kind), std::move(text)};
    if (sink) sink(e);
    if (keep) entries_.push_back(std::move(e));
}

}  // namespace rs

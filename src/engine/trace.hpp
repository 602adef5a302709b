// The timestamped record of what happened during a run: console lines, analytics events,
// ad requests, scene loads, store writes, sounds. The scenario runner prints and checks it.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace rs {

struct TraceEntry {
    double time;           // scaled game time when it happened
    std::string kind;      // "console", "event", "ad", "scene", "store", "sound", "fault", "url", "quit"
    std::string text;
};

class Trace {
public:
    /// Called for every new entry (the scenario runner prints them).
    std::function<void(const TraceEntry&)> sink;
    /// Game time source for the stamps.
    std::function<double()> clock;
    /// Keep entries for later reading (tests, scenarios). A long play session in the window
    /// turns this off so the record does not grow for hours; the sink still sees everything.
    bool keep = true;

    void add(std::string kind, std::string text);
    const std::vector<TraceEntry>& entries() const { return entries_; }
    void clear() { entries_.clear(); }

private:
    std::vector<TraceEntry> entries_;
};

}  // namespace rs

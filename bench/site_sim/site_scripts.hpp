// The four scripts of the site-sim workload and the counters they keep.
#pragma once

namespace site_sim {

/// What the workload counts; shown at the end of a run so that equal work is seen, not assumed.
struct Counters {
    long toggles = 0;
    long pings = 0;
    long enters = 0;
    long leaves = 0;
};

/// The counters of the running program (one run at a time).
Counters& counters();

}  // namespace site_sim

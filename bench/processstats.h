#pragma once

// What the benchmarks read of processes: a clock that is the same in every
// process (the start-up moments a child prints are compared with it) and the
// resident memory of this one.

#include <cstdint>

namespace qvbench {

// CLOCK_MONOTONIC in nanoseconds: the same clock in every process.
std::int64_t monotonicNs();

// The machine's peak resident size of this process and the current one, in
// MB (/proc/self/status VmHWM and VmRSS).
double peakResidentMB();
double residentMB();
// Starts the peak over from the current size (/proc/self/clear_refs, 5).
bool resetPeakResident();

} // namespace qvbench

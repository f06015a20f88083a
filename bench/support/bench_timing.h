// Timing for the benchmarks: runs are timed with the performance counter
// and the least time of several runs is kept, the one least disturbed by
// whatever else the machine does.
#pragma once

#include <functional>

// The time of one run of `work` in milliseconds, or -1 when it fails.
double Time(const std::function<bool()>& work);

// Keeps the least of the times; false when the run failed (time < 0).
bool KeepBest(double* best, double time);

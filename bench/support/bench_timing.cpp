/*
 * Times one run with the performance counter and folds run times into a running minimum.
 */
#include "bench_timing.h"

#include <windows.h>

#include <algorithm>

double Time(const std::function<bool()>& work) {
  LARGE_INTEGER frequency;
  LARGE_INTEGER start;
  LARGE_INTEGER end;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&start);
  const bool done = work();
  QueryPerformanceCounter(&end);
  if (!done) return -1;
  return static_cast<double>(end.QuadPart - start.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

bool KeepBest(double* best, double time) {
  if (time < 0) return false;
  *best = *best < 0 ? time : std::min(*best, time);
  return true;
}

/*
 * Reads the peak working set from the process memory counters; a failed query gives zero.
 */
#include "process_memory.h"

#include <windows.h>

#include <psapi.h>

size_t PeakWorkingSetBytes() {
  PROCESS_MEMORY_COUNTERS counters = {};
  counters.cb = sizeof counters;
  if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return 0;
  return counters.PeakWorkingSetSize;
}

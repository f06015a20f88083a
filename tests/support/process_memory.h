// The most memory this process has held, to prove that a reader did not
// take (and touch) a buffer the size an input merely claims.
#pragma once

#include <cstddef>

// The peak working set in bytes since the process started.
size_t PeakWorkingSetBytes();

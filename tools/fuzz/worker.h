// The reading side of the fuzzer: a child process that feeds the inputs of
// one format to the panel's readers on a worker thread, publishing what it
// is doing in memory shared with the supervising process. A crash ends the
// child (the supervisor sees which input did it); a hang is noticed by the
// supervisor, which ends the child.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

namespace fuzz {

// Exit codes of a child.
constexpr DWORD EXIT_DONE = 0;
constexpr DWORD EXIT_CRASH = 0xC0DE;
constexpr DWORD EXIT_HANG = 0xDEAD;
// The code published for a C++ exception that left a reader.
constexpr DWORD CPP_EXCEPTION_CODE = 0xE0C0FFEE;

// What the process holds: bytes in use in every heap, GDI objects and
// kernel handles.
struct MemoryFigures {
  uint64_t heapBytes = 0;
  int gdiObjects = 0;
  int handles = 0;
};
MemoryFigures MeasureMemory();

// Inputs after which the first memory figures are taken.
constexpr int64_t MEMORY_BASELINE_INPUTS = 100;

// Shared between the supervisor and one child.
struct Progress {
  volatile LONG reading;           // 1 while an input is being read
  volatile LONG index;             // the input being read or last read
  volatile DWORD started;          // tick count when its reading began
  volatile DWORD exceptionCode;    // the fatal exception, or 0
  volatile LONG completed;         // inputs read to the end
  volatile DWORD slowestMs;
  volatile LONG slowestIndex;
  volatile LONG measured;          // 1 once both memory figures are in
  MemoryFigures baseline;          // after MEMORY_BASELINE_INPUTS inputs
  MemoryFigures final;             // after the last input
};

struct ChildTask {
  std::string format;
  std::string lobbyDir;
  std::string workDir;
  uint64_t seed = 0;
  int64_t start = 0;
  int64_t count = 0;
};

// Runs the task in this process, publishing into progress; returns the
// process's exit code.
DWORD RunChild(const ChildTask& task, Progress& progress);

}  // namespace fuzz

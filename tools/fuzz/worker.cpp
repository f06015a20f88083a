#include "worker.h"

#include <cstdio>
#include <vector>

#include "engine/paths.h"
#include "engine/textures.h"
#include "formats.h"
#include "gdi_count.h"

namespace fuzz {
namespace {

// The stack of the host's user-interface thread: a reader must not need
// more than a lobby gives it.
constexpr SIZE_T WORKER_STACK_BYTES = 1024 * 1024;

Progress* g_progress = nullptr;

// Publishes the exception and ends the process at once: after a fault the
// process's state cannot be trusted, and the supervisor starts a new one.
void Die(DWORD code) {
  g_progress->exceptionCode = code;
  TerminateProcess(GetCurrentProcess(), EXIT_CRASH);
}

// A stack overflow is taken first, by a vectored handler, while the
// guard page still leaves room to run; nothing may catch it anyway.
LONG CALLBACK OnStackOverflow(EXCEPTION_POINTERS* info) {
  if (info->ExceptionRecord->ExceptionCode == EXCEPTION_STACK_OVERFLOW) Die(EXCEPTION_STACK_OVERFLOW);
  return EXCEPTION_CONTINUE_SEARCH;
}

// Every other fault only when no handler of the code that raised it took
// it: an exception nobody handles would end the host as well.
LONG WINAPI OnUnhandledException(EXCEPTION_POINTERS* info) {
  Die(info->ExceptionRecord->ExceptionCode);
  return EXCEPTION_EXECUTE_HANDLER;
}

struct WorkerContext {
  const ChildTask* task;
  const Format* format;
};

void ReadOne(const Format& format, const ChildTask& task, int64_t index) {
  const Input input = MakeInput(format, task.seed, static_cast<uint64_t>(index));
  WriteInput(input, task.workDir);
  LARGE_INTEGER frequency, begin, end;
  QueryPerformanceFrequency(&frequency);
  g_progress->index = static_cast<LONG>(index);
  g_progress->started = GetTickCount();
  g_progress->reading = 1;
  QueryPerformanceCounter(&begin);
  try {
    format.read(input);
  } catch (...) {
    // No C++ exception may reach the host from a reader.
    Die(CPP_EXCEPTION_CODE);
  }
  QueryPerformanceCounter(&end);
  g_progress->reading = 0;
  const DWORD ms = static_cast<DWORD>((end.QuadPart - begin.QuadPart) * 1000 / frequency.QuadPart);
  if (ms >= g_progress->slowestMs) {
    g_progress->slowestMs = ms;
    g_progress->slowestIndex = static_cast<LONG>(index);
  }
  ++g_progress->completed;
}

DWORD WINAPI WorkerMain(void* parameter) {
  const auto& context = *static_cast<WorkerContext*>(parameter);
  const ChildTask& task = *context.task;
  for (int64_t index = task.start; index < task.count; ++index) {
    ReadOne(*context.format, task, index);
    if (task.start == 0 && index + 1 == MEMORY_BASELINE_INPUTS) g_progress->baseline = MeasureMemory();
  }
  if (task.start == 0 && task.count >= MEMORY_BASELINE_INPUTS) {
    g_progress->final = MeasureMemory();
    g_progress->measured = 1;
  }
  return 0;
}

// Open kernel handles. Wine answers GetProcessHandleCount with 0, but
// there GetHandleInformation tells a live handle value from a free one, so
// the values are counted.
int HandleCount() {
  DWORD reported = 0;
  if (GetProcessHandleCount(GetCurrentProcess(), &reported) && reported != 0) return static_cast<int>(reported);
  int count = 0;
  for (UINT_PTR value = 4; value < 0x10000; value += 4) {
    DWORD flags;
    if (GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags)) ++count;
  }
  return count;
}

}  // namespace

MemoryFigures MeasureMemory() {
  MemoryFigures figures;
  std::vector<HANDLE> heaps(GetProcessHeaps(0, nullptr) + 16);
  heaps.resize(GetProcessHeaps(static_cast<DWORD>(heaps.size()), heaps.data()));
  for (HANDLE heap : heaps) {
    if (!HeapLock(heap)) continue;
    PROCESS_HEAP_ENTRY entry = {};
    while (HeapWalk(heap, &entry)) {
      if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) figures.heapBytes += entry.cbData;
    }
    HeapUnlock(heap);
  }
  figures.gdiObjects = GdiObjectCount();
  figures.handles = HandleCount();
  return figures;
}

DWORD RunChild(const ChildTask& task, Progress& progress) {
  g_progress = &progress;
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
  SetCurrentDirectoryA(task.workDir.c_str());
  VRN::SetWorkDir(task.workDir.c_str());
  VRN::StartTexturePool();
  const std::vector<Format> formats = MakeFormats(task.lobbyDir, task.workDir);
  const Format* format = nullptr;
  for (const Format& candidate : formats) {
    if (candidate.name == task.format) format = &candidate;
  }
  if (format == nullptr || format->seeds.empty()) return EXIT_CRASH;
  AddVectoredExceptionHandler(1, OnStackOverflow);
  SetUnhandledExceptionFilter(OnUnhandledException);
  WorkerContext context{&task, format};
  HANDLE worker = CreateThread(nullptr, WORKER_STACK_BYTES, WorkerMain, &context,
                               STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  if (worker == nullptr) return EXIT_CRASH;
  WaitForSingleObject(worker, INFINITE);
  CloseHandle(worker);
  return EXIT_DONE;
}

}  // namespace fuzz

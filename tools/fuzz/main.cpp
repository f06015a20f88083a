// gamelist_fuzz: feeds mutated files of every format the panel reads to the
// panel's own readers and reports the inputs that crash or hang them.
//
//   gamelist_fuzz [--format NAME]... [--seed N] [--count N] [--budget MS]
//                 [--lobby DIR] [--out DIR] [--replay INDEX]
//
// Each format runs in a child process of this program, its inputs read one
// after another on a worker thread; this process watches the time each
// input takes. A crashing or hanging input is written to the out folder
// under "<format>-seed<N>-input<I>-<kind>-<file>", and the format goes on
// in a new child from the next input. Prints one line per format and a
// total line; exits 1 when an input crashed or hung or a format's process
// held more memory, GDI objects or handles at its end than after its first
// inputs (beyond a small slack), 2 on bad arguments.
#include <windows.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "formats.h"
#include "temp_dir.h"
#include "worker.h"

namespace {

using fuzz::Progress;

// What a format's process may gain between its first inputs and its last.
constexpr uint64_t HEAP_SLACK_BYTES = 64 * 1024;
constexpr int GDI_SLACK = 2;
constexpr int HANDLE_SLACK = 4;

struct Options {
  std::vector<std::string> formats;
  uint64_t seed = 1;
  int64_t count = 10000;
  DWORD budgetMs = 3000;
  std::string lobbyDir;
  std::string outDir = "fuzz-findings";
  int64_t replay = -1;
  // Child mode.
  std::string child;
  int64_t start = 0;
  HANDLE progressMapping = nullptr;
  std::string workDir;
};

struct Tally {
  int64_t inputs = 0;
  int crashes = 0;
  int hangs = 0;
  DWORD slowestMs = 0;
  int64_t slowestIndex = -1;
};

bool ParseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (i + 1 >= argc) return false;
    const char* value = argv[++i];
    if (arg == "--format") options.formats.push_back(value);
    else if (arg == "--seed") options.seed = std::strtoull(value, nullptr, 10);
    else if (arg == "--count") options.count = std::strtoll(value, nullptr, 10);
    else if (arg == "--budget") options.budgetMs = std::strtoul(value, nullptr, 10);
    else if (arg == "--lobby") options.lobbyDir = value;
    else if (arg == "--out") options.outDir = value;
    else if (arg == "--replay") options.replay = std::strtoll(value, nullptr, 10);
    else if (arg == "--child") options.child = value;
    else if (arg == "--start") options.start = std::strtoll(value, nullptr, 10);
    else if (arg == "--progress") options.progressMapping = reinterpret_cast<HANDLE>(std::strtoull(value, nullptr, 10));
    else if (arg == "--work") options.workDir = value;
    else return false;
  }
  return options.count > 0 && options.budgetMs > 0;
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// Starts a child reading inputs start..count-1 of format.
HANDLE StartChild(const Options& options, const std::string& format, int64_t start, HANDLE mapping,
                  const std::string& workDir) {
  char self[MAX_PATH];
  GetModuleFileNameA(nullptr, self, sizeof self);
  char numbers[160];
  std::snprintf(numbers, sizeof numbers, " --seed %" PRIu64 " --count %" PRId64 " --start %" PRId64 " --progress %" PRIu64,
                options.seed, options.count, start, static_cast<uint64_t>(reinterpret_cast<uintptr_t>(mapping)));
  std::string command = Quoted(self) + " --child " + format + numbers + " --work " + Quoted(workDir);
  if (!options.lobbyDir.empty()) command += " --lobby " + Quoted(options.lobbyDir);
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
    return nullptr;
  }
  CloseHandle(process.hThread);
  return process.hProcess;
}

// Waits for the child, ending it when one input overruns the budget.
// Returns its exit code.
DWORD Supervise(HANDLE child, const Progress& progress, DWORD budgetMs) {
  while (WaitForSingleObject(child, 20) == WAIT_TIMEOUT) {
    if (progress.reading && GetTickCount() - progress.started > budgetMs) {
      TerminateProcess(child, fuzz::EXIT_HANG);
      WaitForSingleObject(child, INFINITE);
      return fuzz::EXIT_HANG;
    }
  }
  DWORD code = 0;
  GetExitCodeProcess(child, &code);
  return code;
}

void Record(const Options& options, const fuzz::Format& format, int64_t index, const char* kind, const char* what) {
  char prefix[200];
  std::snprintf(prefix, sizeof prefix, "%s-seed%" PRIu64 "-input%" PRId64 "-%s-", format.name.c_str(), options.seed,
                index, kind);
  CreateDirectoryA(options.outDir.c_str(), nullptr);
  fuzz::WriteInput(fuzz::MakeInput(format, options.seed, static_cast<uint64_t>(index)), options.outDir, prefix);
  std::fprintf(stderr, "%s: input %" PRId64 " %s (%s), written to %s\\%s*\n", format.name.c_str(), index, kind, what,
               options.outDir.c_str(), prefix);
}

void PrintMemory(const fuzz::Format& format, const Progress& progress, const Options& options, bool& grew) {
  const fuzz::MemoryFigures& a = progress.baseline;
  const fuzz::MemoryFigures& b = progress.final;
  std::printf("  %s: slowest is input %ld; memory after %" PRId64 " and %" PRId64 " inputs: heap %" PRIu64 " -> %" PRIu64
              " bytes, GDI objects %d -> %d, handles %d -> %d\n",
              format.name.c_str(), static_cast<long>(progress.slowestIndex), fuzz::MEMORY_BASELINE_INPUTS, options.count, a.heapBytes, b.heapBytes,
              a.gdiObjects, b.gdiObjects, a.handles, b.handles);
  if (b.heapBytes > a.heapBytes + HEAP_SLACK_BYTES || b.gdiObjects > a.gdiObjects + GDI_SLACK ||
      b.handles > a.handles + HANDLE_SLACK) {
    std::printf("  %s memory grew beyond the slack (%" PRIu64 " bytes, %d GDI objects, %d handles)\n",
                format.name.c_str(), HEAP_SLACK_BYTES, GDI_SLACK, HANDLE_SLACK);
    grew = true;
  }
}

// Runs every input of one format, in as many children as crashes and
// hangs make necessary.
bool FuzzFormat(const Options& options, const fuzz::Format& format, const std::string& workDir, Tally& tally) {
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  HANDLE mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, &inherit, PAGE_READWRITE, 0, sizeof(Progress), nullptr);
  if (mapping == nullptr) return false;
  auto* progress = static_cast<Progress*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(Progress)));
  bool memoryGrew = false;
  bool restarted = false;
  for (int64_t start = 0; start < options.count;) {
    *progress = Progress();
    HANDLE child = StartChild(options, format.name, start, mapping, workDir);
    if (child == nullptr) break;
    const DWORD code = Supervise(child, *progress, options.budgetMs);
    CloseHandle(child);
    tally.inputs += progress->completed;
    if (progress->completed > 0 && progress->slowestMs >= tally.slowestMs) {
      tally.slowestMs = progress->slowestMs;
      tally.slowestIndex = progress->slowestIndex;
    }
    if (code == fuzz::EXIT_DONE) {
      if (progress->measured && !restarted) PrintMemory(format, *progress, options, memoryGrew);
      break;
    }
    if (!progress->reading) {
      std::fprintf(stderr, "%s: the reading process ended with code 0x%lX outside any input\n", format.name.c_str(),
                   static_cast<unsigned long>(code));
      ++tally.crashes;
      break;
    }
    const int64_t index = progress->index;
    char what[64];
    if (code == fuzz::EXIT_HANG) {
      ++tally.hangs;
      std::snprintf(what, sizeof what, "over %lu ms", static_cast<unsigned long>(options.budgetMs));
      Record(options, format, index, "hang", what);
    } else {
      ++tally.crashes;
      std::snprintf(what, sizeof what, "exception 0x%08lX, exit code 0x%lX",
                    static_cast<unsigned long>(progress->exceptionCode), static_cast<unsigned long>(code));
      Record(options, format, index, "crash", what);
    }
    ++tally.inputs;
    start = index + 1;
    restarted = true;
  }
  UnmapViewOfFile(const_cast<Progress*>(progress));
  CloseHandle(mapping);
  return !memoryGrew;
}

void PrintTally(const char* name, const Tally& tally) {
  std::printf("%s: %" PRId64 " inputs, %d crashes, %d hangs, slowest %lu ms\n", name, tally.inputs, tally.crashes,
              tally.hangs, static_cast<unsigned long>(tally.slowestMs));
  std::fflush(stdout);
}

bool Selected(const Options& options, const fuzz::Format& format) {
  for (const std::string& wanted : options.formats) {
    if (wanted == format.name) return true;
  }
  return options.formats.empty() && !format.onRequest;
}

int RunSupervisor(const Options& options) {
  TempDir work;
  const std::vector<fuzz::Format> formats = fuzz::MakeFormats(options.lobbyDir, work.Path());
  for (const std::string& wanted : options.formats) {
    bool known = false;
    for (const fuzz::Format& format : formats) known = known || format.name == wanted;
    if (!known) {
      std::fprintf(stderr, "unknown format %s\n", wanted.c_str());
      return 2;
    }
  }
  Tally total;
  bool clean = true;
  for (const fuzz::Format& format : formats) {
    if (!Selected(options, format)) continue;
    Tally tally;
    clean = FuzzFormat(options, format, work.Path(), tally) && clean;
    clean = clean && tally.crashes == 0 && tally.hangs == 0;
    PrintTally(format.name.c_str(), tally);
    total.inputs += tally.inputs;
    total.crashes += tally.crashes;
    total.hangs += tally.hangs;
    if (tally.slowestMs >= total.slowestMs) total.slowestMs = tally.slowestMs;
  }
  PrintTally("total", total);
  return clean ? 0 : 1;
}

// Reads one input in this process, for a debugger or a quick look, and
// writes it to the out folder.
int Replay(const Options& options) {
  TempDir work;
  fuzz::ChildTask task{options.formats.empty() ? "" : options.formats[0], options.lobbyDir, work.Path(),
                       options.seed, options.replay, options.replay + 1};
  for (const fuzz::Format& format : fuzz::MakeFormats(options.lobbyDir, work.Path())) {
    if (format.name == task.format) Record(options, format, options.replay, "replay", "as read");
  }
  Progress progress = {};
  const DWORD code = fuzz::RunChild(task, progress);
  std::printf("%s input %" PRId64 ": %s in %lu ms\n", task.format.c_str(), options.replay,
              code == fuzz::EXIT_DONE ? "read" : "not run", static_cast<unsigned long>(progress.slowestMs));
  return code == fuzz::EXIT_DONE ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) {
    std::fprintf(stderr,
                 "usage: gamelist_fuzz [--format NAME]... [--seed N] [--count N] [--budget MS] [--lobby DIR] "
                 "[--out DIR] [--replay INDEX]\n");
    return 2;
  }
  if (!options.child.empty()) {
    auto* progress = static_cast<Progress*>(
        MapViewOfFile(options.progressMapping, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(Progress)));
    if (progress == nullptr) return 2;
    fuzz::ChildTask task{options.child, options.lobbyDir, options.workDir, options.seed, options.start, options.count};
    return static_cast<int>(fuzz::RunChild(task, *progress));
  }
  if (options.replay >= 0) return Replay(options);
  return RunSupervisor(options);
}

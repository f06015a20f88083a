// The fuzzer run as a program: every kind of fault it exists to catch is
// caught, counted and kept with its seed, and a clean run prints its lines.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "temp_dir.h"
#include "tool_runner.h"

namespace {

// BuiltProgramPath resolves the build-defined relative path GAMELIST_FUZZ_RELATIVE.
std::string FuzzerPath() { return BuiltProgramPath(GAMELIST_FUZZ_RELATIVE); }

// Names of the plain files directly in dir. Folders, including . and .., are skipped, and a folder
// that cannot be listed gives an empty list.
std::vector<std::string> FilesIn(const std::string& dir) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA found;
  HANDLE find = FindFirstFileA((dir + "\\*").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(found.cFileName);
  } while (FindNextFileA(find, &found));
  FindClose(find);
  return names;
}

// The counts of a "NAME: N inputs, C crashes, H hangs, slowest T ms" line.
struct Summary {
  // A count of -1 marks a line that was not found or did not parse, so any check on the counts
  // then fails.
  int inputs = -1;
  int crashes = -1;
  int hangs = -1;
};

Summary SummaryOf(const std::string& out, const std::string& name) {
  Summary summary;
  const std::string start = name + ": ";
  // NAME only matches at the start of a line: either at offset 0, or just after a newline that the
  // increment below steps over.
  size_t at = out.compare(0, start.size(), start) == 0 ? 0 : out.find("\n" + start);
  if (at == std::string::npos) return summary;
  if (at != 0) ++at;
  unsigned long ms = 0;
  const std::string format = start + "%d inputs, %d crashes, %d hangs, slowest %lu ms";
  // All four fields must convert, or the whole Summary goes back to -1. For example, "appconfig:
  // 30 inputs, 0 crashes, 0 hangs, slowest 3 ms" gives 30, 0 and 0.
  if (std::sscanf(out.c_str() + at, format.c_str(), &summary.inputs, &summary.crashes, &summary.hangs, &ms) != 4) {
    return Summary();
  }
  return summary;
}

TEST(Fuzzer, CatchesAccessViolationsStackOverflowsHangsAndEscapingExceptions) {
  TempDir work;
  const std::string findings = work.File("findings");
  // The selfcheck format runs 12 inputs from seed 24 with a 500 ms budget; status 1 reports that
  // findings were made.
  const ToolRun run = RunProgram(FuzzerPath(),
                                 {"--format", "selfcheck", "--count", "12", "--seed", "24", "--budget", "500",
                                  "--out", findings},
                                 work.Path());
  EXPECT_EQ(1, run.status) << run.out << run.err;
  for (const char* caught : {"crash (exception 0xC0000005", "crash (exception 0xC00000FD",
                             "crash (exception 0xE0C0FFEE", "hang (over 500 ms)"}) {
    EXPECT_NE(std::string::npos, run.err.find(caught)) << caught << " in\n" << run.err;
  }
  // Every input failed, and each one is kept under the seed that made it.
  const Summary summary = SummaryOf(run.out, "selfcheck");
  EXPECT_EQ(12, summary.inputs) << run.out;
  // Each input counts as one crash or one hang, so the two add up to all 12.
  EXPECT_EQ(12, summary.crashes + summary.hangs) << run.out;
  const std::vector<std::string> files = FilesIn(findings);
  EXPECT_EQ(12u, files.size());
  for (const std::string& name : files) EXPECT_EQ(0u, name.find("selfcheck-seed24-input")) << name;
}

TEST(Fuzzer, PrintsOneLinePerFormatAndATotal) {
  TempDir work;
  // Two formats with 30 inputs each; the total line must sum them to 60, and the findings folder
  // must hold no file.
  const ToolRun run = RunProgram(
      FuzzerPath(), {"--format", "appconfig", "--format", "texture-bmp", "--count", "30", "--out", work.File("f")},
      work.Path());
  EXPECT_EQ(0, run.status) << run.out << run.err;
  for (const char* name : {"appconfig", "texture-bmp"}) {
    const Summary summary = SummaryOf(run.out, name);
    EXPECT_EQ(30, summary.inputs) << run.out;
    EXPECT_EQ(0, summary.crashes);
    EXPECT_EQ(0, summary.hangs);
  }
  EXPECT_EQ(60, SummaryOf(run.out, "total").inputs) << run.out;
  EXPECT_TRUE(FilesIn(work.File("f")).empty());
}

TEST(Fuzzer, RefusesAnUnknownFormat) {
  TempDir work;
  // An unknown format exits with status 2 and names the format.
  const ToolRun run = RunProgram(FuzzerPath(), {"--format", "gif", "--count", "1"}, work.Path());
  EXPECT_EQ(2, run.status);
  EXPECT_NE(std::string::npos, run.err.find("unknown format gif")) << run.err;
}

}  // namespace

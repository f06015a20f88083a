/*
 * Tests the engine log: FormatTime's time texts, WriteLog's levels (format only, file, and file
 * plus debugger), numbered and dated LogFile names, rotation when a file is full, buffering, the
 * console and AlertBox. Debugger output is caught by a vectored exception handler, and message
 * boxes by a watcher that answers them, so no person is needed. LogTest closes the engine log and
 * deletes every log file in the program's directory before and after each test, so each test reads
 * only files it wrote.
 */
#include "engine/log.h"

#include <windows.h>

#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/file_lookup.h"
#include "engine/log_file.h"
#include "engine/memory_exception.h"
#include "message_box_watcher.h"
#include "temp_dir.h"

namespace {

// Collects what the process sends to the debugger output: OutputDebugStringA
// raises DBG_PRINTEXCEPTION_C, which a vectored handler sees before anyone.
class DebugOutputRecorder {
 public:
  DebugOutputRecorder() {
    // The recorded text is static, shared by every recorder, and emptied when a new recorder
    // starts.
    std::lock_guard<std::mutex> lock(Mutex());
    Recorded().clear();
    // A first argument of 1 puts the handler ahead of the others in the chain.
    handler_ = AddVectoredExceptionHandler(1, Record);
  }
  ~DebugOutputRecorder() { RemoveVectoredExceptionHandler(handler_); }
  DebugOutputRecorder(const DebugOutputRecorder&) = delete;
  DebugOutputRecorder& operator=(const DebugOutputRecorder&) = delete;

  std::string Text() const {
    std::lock_guard<std::mutex> lock(Mutex());
    return Recorded();
  }

 private:
  // Function-local statics, because Record is a plain callback with no object to reach.
  static std::mutex& Mutex() {
    static std::mutex mutex;
    return mutex;
  }
  static std::string& Recorded() {
    static std::string text;
    return text;
  }
  static LONG CALLBACK Record(EXCEPTION_POINTERS* pointers) {
    const EXCEPTION_RECORD* record = pointers->ExceptionRecord;
    // For this exception ExceptionInformation[0] is the text's length and [1] points to the text
    // itself.
    if (record->ExceptionCode == DBG_PRINTEXCEPTION_C && record->NumberParameters >= 2) {
      std::lock_guard<std::mutex> lock(Mutex());
      Recorded() += reinterpret_cast<const char*>(record->ExceptionInformation[1]);
    }
    // Continuing the search lets the text still reach a debugger as usual.
    return EXCEPTION_CONTINUE_SEARCH;
  }

  void* handler_;
};

// 'd' stands for a digit; every other character stands for itself.
bool MatchesShape(const std::string& text, const std::string& shape) {
  // "07:5" against "dd:d" matches; "7:05" against "dd:dd" fails on length.
  if (text.size() != shape.size()) return false;
  for (size_t i = 0; i < shape.size(); ++i) {
    const bool digit = text[i] >= '0' && text[i] <= '9';
    if (shape[i] == 'd' ? !digit : text[i] != shape[i]) return false;
  }
  return true;
}

const char kStampShape[] = "[dddd/dd/dd dd:dd:dd] ";

// The text of a log line after its time stamp, or a marker when the line
// does not start with one.
std::string LineText(const std::string& line) {
  // 22 characters: the array's size less its terminator.
  const size_t stamp = sizeof kStampShape - 1;
  if (line.size() < stamp || !MatchesShape(line.substr(0, stamp), kStampShape)) {
    return "<no time stamp> " + line;
  }
  return line.substr(stamp);
}

// The lines of a file, each without its "\r\n"; a last piece without a
// line end is kept as it is.
std::vector<std::string> FileLines(const std::string& path) {
  const std::string bytes = ReadFileBytes(path);
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(bytes.substr(start, end - start));
  }
  if (start < bytes.size()) lines.push_back(bytes.substr(start));
  return lines;
}

std::string ModuleDirectory() {
  char name[MAX_PATH] = "";
  GetModuleFileNameA(nullptr, name, sizeof name);
  *(std::strrchr(name, '\\') + 1) = '\0';
  return name;
}

void DeleteMatching(const std::string& pattern) {
  WIN32_FIND_DATAA found;
  HANDLE find = FindFirstFileA((ModuleDirectory() + pattern).c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    // cFileName holds the bare name, so the directory is added again.
    DeleteFileA((ModuleDirectory() + found.cFileName).c_str());
  } while (FindNextFileA(find, &found));
  FindClose(find);
}

// Log files are made in the directory of the test program itself; every
// test starts and ends without them and without an engine log.
class LogTest : public ::testing::Test {
 protected:
  void SetUp() override { Clean(); }
  void TearDown() override { Clean(); }

  static void Clean() {
    // Closing first means no test inherits an open engine log.
    VRN::CloseEngineLog();
    // Numbered names, names taken from the module, and dated names whose bracketed part the *
    // covers.
    DeleteMatching("GameList~*.log");
    DeleteMatching("log_test~*.log");
    DeleteMatching("[*]GameList~*.log");
  }

  static std::string LogPath(const char* name) { return ModuleDirectory() + name; }
};

// ---- FormatTime

struct TimeCase {
  int flags;
  const char* shape;
};

const TimeCase kTimeCases[] = {
    {VRN::TIME_DATE_CLOCK, "dddd/dd/dd dd:dd:dd"},
    {VRN::TIME_DATE, "dddd/dd/dd"},
    {VRN::TIME_CLOCK, "dd:dd:dd"},
    {VRN::TIME_FULL, "dddd/dd/dd dd:dd:dd ddd"},
    {VRN::TIME_DATE_CLOCK | VRN::TIME_FILE_NAME, "dddd-dd-dd_dd-dd-dd"},
    {VRN::TIME_DATE | VRN::TIME_FILE_NAME, "dddd-dd-dd"},
    {VRN::TIME_CLOCK | VRN::TIME_FILE_NAME, "dd-dd-dd"},
    {VRN::TIME_FULL | VRN::TIME_FILE_NAME, "dddd-dd-dd_dd-dd-dd_ddd"},
};

TEST(FormatTime, EightForms) {
  SYSTEMTIME now;
  GetLocalTime(&now);
  const std::string year = std::to_string(now.wYear);
  for (const TimeCase& c : kTimeCases) {
    char out[32] = "x";
    VRN::FormatTime(c.flags, out, sizeof out);
    EXPECT_TRUE(MatchesShape(out, c.shape)) << c.flags << ": " << out;
    // Only shapes that begin with four digits start with the year; "dd:dd:dd" has ':' at index 2
    // and is skipped.
    if (c.shape[0] == 'd' && c.shape[2] == 'd') {
      EXPECT_EQ(year, std::string(out, 4)) << c.flags;
    }
  }
}

TEST(FormatTime, TooSmallBufferGivesEmptyText) {
  char out[8] = "x";
  // 19 characters and a terminator do not fit 8 bytes, so the "x" placed before must be replaced
  // by empty text.
  VRN::FormatTime(VRN::TIME_DATE_CLOCK, out, sizeof out);
  EXPECT_STREQ("", out);
}

// ---- WriteLog

TEST_F(LogTest, NumberedLogIsNamedAfterTheApplicationInTheModuleDirectory) {
  ASSERT_EQ(1, VRN::OpenEngineLog(nullptr, "GameList"));
  ASSERT_NE(nullptr, VRN::GetEngineLog());
  EXPECT_STREQ("GameList~0.log", VRN::GetEngineLog()->FileName());
  EXPECT_TRUE(VRN::FileExists(LogPath("GameList~0.log").c_str()));
}

TEST_F(LogTest, LineIsTimeStampTextAndLineEnd) {
  ASSERT_EQ(1, VRN::OpenEngineLog(nullptr, "GameList"));
  DebugOutputRecorder debugger;
  // LOG_FILE returns the formatted text and writes it to the file only; the debugger sees nothing.
  EXPECT_STREQ("Can't load 'a.png' from local disk.",
               VRN::WriteLog(VRN::LOG_FILE, "Can't load '%s' from local disk.", "a.png"));

  const std::vector<std::string> lines = FileLines(LogPath("GameList~0.log"));
  ASSERT_EQ(1u, lines.size());
  EXPECT_EQ("Can't load 'a.png' from local disk.", LineText(lines[0]));
  EXPECT_EQ("", debugger.Text());
}

TEST_F(LogTest, EmptyTextGivesTimeStampAndOneBlank) {
  ASSERT_EQ(1, VRN::OpenEngineLog(nullptr, "GameList"));
  EXPECT_STREQ("", VRN::WriteLog(VRN::LOG_FILE, "%s", ""));

  const std::string bytes = ReadFileBytes(LogPath("GameList~0.log"));
  // The file holds exactly one stamp with its trailing blank, followed by a line end.
  EXPECT_TRUE(MatchesShape(bytes, std::string(kStampShape) + "\r\n")) << bytes;
}

TEST_F(LogTest, LevelTwoOnlyFormats) {
  ASSERT_EQ(1, VRN::OpenEngineLog(nullptr, "GameList"));
  DebugOutputRecorder debugger;
  // LOG_FORMAT_ONLY writes nowhere: the file stays empty.
  EXPECT_STREQ("ERROR: POOL_TEXTURE. 65536",
               VRN::WriteLog(VRN::LOG_FORMAT_ONLY, "ERROR: POOL_TEXTURE. %d", 65536));
  EXPECT_EQ("", ReadFileBytes(LogPath("GameList~0.log")));
  EXPECT_EQ("", debugger.Text());
}

TEST_F(LogTest, LevelOneReachesTheDebuggerWithoutALogFile) {
  ASSERT_EQ(nullptr, VRN::GetEngineLog());
  DebugOutputRecorder debugger;
  EXPECT_STREQ("render thread 7", VRN::WriteLog(VRN::LOG_DEBUGGER, "render thread %d", 7));
  // Debugger lines get a "LOG: " prefix and a CRLF, and need no open file.
  EXPECT_EQ("LOG: render thread 7\r\n", debugger.Text());
}

TEST_F(LogTest, LevelOneWritesTheFileAndTheDebugger) {
  ASSERT_EQ(1, VRN::OpenEngineLog(nullptr, "GameList"));
  DebugOutputRecorder debugger;
  // Multibyte text reaches both the file and the debugger unchanged.
  VRN::WriteLog(VRN::LOG_DEBUGGER, "%s", "同时在线");

  const std::vector<std::string> lines = FileLines(LogPath("GameList~0.log"));
  ASSERT_EQ(1u, lines.size());
  EXPECT_EQ("同时在线", LineText(lines[0]));
  EXPECT_EQ("LOG: 同时在线\r\n", debugger.Text());
}

TEST_F(LogTest, TextThatCannotBeFormattedGoesToTheDebuggerOnly) {
  ASSERT_EQ(1, VRN::OpenEngineLog(nullptr, "GameList"));
  DebugOutputRecorder debugger;
  // A lone surrogate has no form in any code page: the length cannot be measured.
  EXPECT_STREQ("", VRN::WriteLog(VRN::LOG_DEBUGGER, "%ls", L"\xD800"));
  // The failure goes to the debugger under WriteLog's name, and the file gets nothing.
  EXPECT_EQ("LOG: WriteLog() IO error.\r\n", debugger.Text());
  EXPECT_EQ("", ReadFileBytes(LogPath("GameList~0.log")));
}

TEST_F(LogTest, LongTextGrowsTheBuffer) {
  const std::string text(5000, 'x');
  EXPECT_EQ(text, VRN::WriteLog(VRN::LOG_FORMAT_ONLY, "%s", text.c_str()));
  // A short text after a long one comes back whole, so the grown buffer is reused and ends where
  // the new text ends.
  EXPECT_STREQ("short", VRN::WriteLog(VRN::LOG_FORMAT_ONLY, "short"));
}

TEST_F(LogTest, BufferThatCannotGrowRaisesTheEngineException) {
  if (sizeof(void*) != 4) GTEST_SKIP() << "a 64-bit process can hold a text of 2 GiB";
  try {
    // A field width near 2 GiB asks for more than a 32-bit process can get, so formatting must
    // throw rather than return.
    VRN::WriteLog(VRN::LOG_FORMAT_ONLY, "%*s", 0x7FFFFF00, "");
    FAIL() << "the buffer grew";
  } catch (const plum::memory::memory_exception& e) {
    EXPECT_EQ(4, e.code());
  }
}

TEST_F(LogTest, EachThreadKeepsItsOwnText) {
  // mine points into this thread's buffer, which another thread's WriteLog must not overwrite.
  const char* mine = VRN::WriteLog(VRN::LOG_FORMAT_ONLY, "ui thread");
  std::string theirs;
  std::thread other([&theirs] { theirs = VRN::WriteLog(VRN::LOG_FORMAT_ONLY, "render thread"); });
  other.join();
  EXPECT_EQ("render thread", theirs);
  EXPECT_STREQ("ui thread", mine);
}

// 3500 flushes fill the first file; the 3501st line opens the next one, and
// every later file takes 3501 lines (the line that opens it is not counted).
TEST_F(LogTest, FilesRotateAfterTheirShareOfFlushes) {
  ASSERT_EQ(1, VRN::OpenEngineLog(nullptr, "GameList"));
  // 7002 lines: 3500 in the first file, 3501 in the second, and one to open the third.
  const int total = 3500 + 3501 + 1;
  for (int i = 1; i <= total; ++i) VRN::WriteLog(VRN::LOG_FILE, "line %d", i);
  EXPECT_STREQ("GameList~2.log", VRN::GetEngineLog()->FileName());
  VRN::CloseEngineLog();

  struct Expected {
    const char* name;
    int first;
    int last;
  };
  const Expected files[] = {
      {"GameList~0.log", 1, 3500}, {"GameList~1.log", 3501, 7001}, {"GameList~2.log", 7002, 7002}};
  const size_t count = sizeof files / sizeof files[0];
  for (size_t f = 0; f < count; ++f) {
    SCOPED_TRACE(files[f].name);
    std::vector<std::string> expected;
    // Every file after the first opens with a line naming it.
    if (f > 0) expected.push_back(std::string("创建新文件 ") + files[f].name + ", 上一日志文件已满!");
    for (int i = files[f].first; i <= files[f].last; ++i) {
      expected.push_back("line " + std::to_string(i));
    }
    if (f + 1 < count) {
      // Every file but the last ends with a line naming the next file.
      expected.push_back(std::string("日志文件已满, 创建新文件 ") + files[f + 1].name + "!");
    }

    // The closing and opening lines carry no time stamp.
    const std::vector<std::string> lines = FileLines(LogPath(files[f].name));
    ASSERT_EQ(expected.size(), lines.size());
    // Those two lines are compared whole; the log lines between them are compared after their
    // stamp is removed.
    const size_t firstLogLine = f > 0 ? 1 : 0;
    const size_t endLogLines = f + 1 < count ? lines.size() - 1 : lines.size();
    for (size_t i = 0; i < lines.size(); ++i) {
      const bool logLine = i >= firstLogLine && i < endLogLines;
      ASSERT_EQ(expected[i], logLine ? LineText(lines[i]) : lines[i]) << "line " << i;
    }
  }
}

TEST_F(LogTest, DirectoryWhereNothingCanBeCreatedGivesNoLog) {
  // The base name leads into a folder that does not exist.
  EXPECT_EQ(0, VRN::OpenEngineLog(nullptr, "no such folder\\GameList"));
  EXPECT_EQ(nullptr, VRN::GetEngineLog());
  // Without a file, WriteLog still formats and returns the text.
  EXPECT_STREQ("still logging", VRN::WriteLog(VRN::LOG_FILE, "still logging"));
}

// ---- LogFile

TEST_F(LogTest, BaseNameDefaultsToTheModuleName) {
  VRN::LogFile log;
  // After the base name come the naming mode, flush after every line, and a console. An empty base
  // name takes the module's name, here log_test.
  ASSERT_EQ(1, log.Open(nullptr, "", VRN::LOG_NAMES_NUMBERED, true, false));
  EXPECT_STREQ("log_test~0.log", log.FileName());
  log.Write("first");
  log.Close();
  const std::vector<std::string> lines = FileLines(LogPath("log_test~0.log"));
  ASSERT_EQ(1u, lines.size());
  EXPECT_EQ("first", LineText(lines[0]));
}

TEST_F(LogTest, DatedNames) {
  struct DatedCase {
    int mode;
    const char* shape;  // up to the seconds counter
  };
  const DatedCase cases[] = {{VRN::LOG_NAMES_DATED, "[dddd-dd-dd]GameList~"},
                             {VRN::LOG_NAMES_DATED_TIME, "[dddd-dd-dd_dd-dd-dd]GameList~"}};
  for (const DatedCase& c : cases) {
    VRN::LogFile log;
    // The number after "~" must lie between the tick seconds read before and after Open; 123456
    // ms, for example, gives 123.
    const unsigned long before = GetTickCount() / 1000;
    ASSERT_EQ(1, log.Open(nullptr, "GameList", c.mode, true, false)) << c.mode;
    const unsigned long after = GetTickCount() / 1000;
    const std::string name = log.FileName();
    const std::string shape = c.shape;
    EXPECT_TRUE(MatchesShape(name.substr(0, shape.size()), shape)) << name;
    EXPECT_EQ(".log", name.substr(name.size() - 4)) << name;
    const unsigned long seconds = std::stoul(name.substr(shape.size()));
    EXPECT_GE(seconds, before) << name;
    EXPECT_LE(seconds, after) << name;
    EXPECT_TRUE(VRN::FileExists(LogPath(name.c_str()).c_str())) << name;
  }
}

TEST_F(LogTest, WithoutFlushAfterEveryLineLinesWaitForFlush) {
  VRN::LogFile log;
  ASSERT_EQ(1, log.Open(nullptr, "GameList", VRN::LOG_NAMES_NUMBERED, false, false));
  log.Write("first");
  // Without a flush after each line, first stays in the buffer.
  EXPECT_EQ("", ReadFileBytes(LogPath("GameList~0.log")));
  log.Flush();
  log.Write("second");
  // Only first has reached the file; second is still waiting.
  ASSERT_EQ(1u, FileLines(LogPath("GameList~0.log")).size());
  log.Close();  // what is still waiting is written

  const std::vector<std::string> lines = FileLines(LogPath("GameList~0.log"));
  ASSERT_EQ(2u, lines.size());
  EXPECT_EQ("first", LineText(lines[0]));
  EXPECT_EQ("second", LineText(lines[1]));
}

TEST_F(LogTest, TextLongerThanAHalfIsCut) {
  VRN::LogFile log;
  ASSERT_EQ(1, log.Open(nullptr, "GameList", VRN::LOG_NAMES_NUMBERED, false, false));
  log.Write("before");
  const std::string big(VRN::LogFile::HALF_SIZE + 10, 'y');
  log.Write(big.c_str());  // the waiting line is written first, to make room
  EXPECT_EQ(1u, FileLines(LogPath("GameList~0.log")).size());
  log.Close();

  const std::vector<std::string> lines = FileLines(LogPath("GameList~0.log"));
  ASSERT_EQ(2u, lines.size());
  EXPECT_EQ("before", LineText(lines[0]));
  // The cut line, with its CRLF, takes HALF_SIZE - 1 bytes.
  EXPECT_EQ(VRN::LogFile::HALF_SIZE - 1, lines[1].size() + 2);
  // 22 of those bytes are the stamp and 2 the line end, leaving HALF_SIZE - 25 y's.
  EXPECT_EQ(std::string(VRN::LogFile::HALF_SIZE - 1 - 24, 'y'), LineText(lines[1]));
}

TEST_F(LogTest, ClosedLogTakesNoLines) {
  VRN::LogFile log;
  ASSERT_EQ(1, log.Open(nullptr, "GameList", VRN::LOG_NAMES_NUMBERED, true, false));
  log.Close();
  // Writing after Close goes nowhere, and FileName becomes empty.
  log.Write("late");
  EXPECT_EQ("", ReadFileBytes(LogPath("GameList~0.log")));
  EXPECT_STREQ("", log.FileName());
}

// ---- Console

// Lines read back from the console's screen buffer.
std::string ConsoleText(int length) {
  // CONOUT$ opens the active console screen buffer even when standard output is redirected.
  HANDLE console = CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  if (console == INVALID_HANDLE_VALUE) return "<no console>";
  std::string text(length, '\0');
  DWORD read = 0;
  // Reads length characters from the top-left cell onward; the string shrinks to what was actually
  // read.
  ReadConsoleOutputCharacterA(console, &text[0], length, COORD{0, 0}, &read);
  CloseHandle(console);
  text.resize(read);
  return text;
}

TEST_F(LogTest, ConsoleShowsTheLines) {
  FreeConsole();  // the console is the log's to make
  VRN::LogFile log;
  ASSERT_EQ(1, log.Open(nullptr, "GameList", VRN::LOG_NAMES_NUMBERED, true, true));
  log.Write("on the console");
  // 22 stamp characters plus the 14 of the text.
  EXPECT_EQ("on the console", LineText(ConsoleText(22 + 14)));
  log.Close();
  // Closing freed the console: the process can make a new one.
  EXPECT_TRUE(AllocConsole());
  FreeConsole();
}

TEST_F(LogTest, ConsoleThatCannotBeMadeFailsTheOpen) {
  AllocConsole();  // a process has one console at most
  VRN::LogFile log;
  MessageBoxWatcher watcher(IDOK);
  // Open fails, shows a warning box the watcher answers with OK, and leaves no file name.
  EXPECT_EQ(0, log.Open(nullptr, "GameList", VRN::LOG_NAMES_NUMBERED, true, true));
  const MessageBoxSeen& box = watcher.Seen();
  ASSERT_TRUE(box.shown);
  EXPECT_EQ("控制台", box.caption);
  EXPECT_EQ("无法创建控制台窗口!", box.text);
  EXPECT_TRUE(box.topmost);
  EXPECT_EQ(LoadIcon(nullptr, IDI_WARNING), box.icon);
  EXPECT_STREQ("", log.FileName());
}

TEST_F(LogTest, FailedConsoleWriteAsksAndGoesOnWhenTheAnswerIsNo) {
  FreeConsole();
  VRN::LogFile log;
  ASSERT_EQ(1, log.Open(nullptr, "GameList", VRN::LOG_NAMES_NUMBERED, true, true));
  FreeConsole();  // the log's console handle is gone
  MessageBoxWatcher watcher(IDNO);
  // The watcher answers No: the program goes on, and the line is still written to the file.
  log.Write("lost on the console");
  const MessageBoxSeen& box = watcher.Seen();
  ASSERT_TRUE(box.shown);
  EXPECT_EQ("控制台", box.caption);
  EXPECT_EQ("无法输出控制台信息, 是否关闭程序!", box.text);
  EXPECT_TRUE(box.hasYes);
  EXPECT_TRUE(box.hasNo);
  EXPECT_FALSE(box.hasOk);
  EXPECT_EQ(LoadIcon(nullptr, IDI_ERROR), box.icon);
  log.Close();
  const std::vector<std::string> lines = FileLines(LogPath("GameList~0.log"));
  ASSERT_EQ(1u, lines.size());
  EXPECT_EQ("lost on the console", LineText(lines[0]));
}

// Runs in the child process that EXPECT_EXIT starts; answering Yes must end that process.
void WriteToALostConsoleAndAnswerYes() {
  FreeConsole();
  VRN::LogFile log;
  if (!log.Open(nullptr, "GameList", VRN::LOG_NAMES_NUMBERED, true, true)) return;
  FreeConsole();
  MessageBoxWatcher watcher(IDYES);
  log.Write("lost on the console");
}

TEST_F(LogTest, FailedConsoleWriteEndsTheProcessWhenTheAnswerIsYes) {
  // The child must exit with code -1.
  EXPECT_EXIT(WriteToALostConsoleAndAnswerYes(), ::testing::ExitedWithCode(-1), "");
}

// ---- AlertBox

struct AlertCase {
  const char* caption;
  const char* shownCaption;
};

TEST_F(LogTest, AlertBoxShowsAWarning) {
  // Empty and null captions both show "Warning"; any other caption is shown as given.
  const AlertCase cases[] = {{"", "Warning"}, {nullptr, "Warning"}, {"严重错误", "严重错误"}};
  for (const AlertCase& c : cases) {
    MessageBoxWatcher watcher(IDOK);
    // AlertBox formats like WriteLog and returns the text it showed.
    const char* text = VRN::AlertBox(nullptr, c.caption, "Can't find '%s' from all packs.", "A.PNG");
    const MessageBoxSeen& box = watcher.Seen();
    EXPECT_STREQ("Can't find 'A.PNG' from all packs.", text);
    ASSERT_TRUE(box.shown);
    EXPECT_EQ(c.shownCaption, box.caption);
    EXPECT_EQ("Can't find 'A.PNG' from all packs.", box.text);
    EXPECT_TRUE(box.topmost);
    EXPECT_EQ(LoadIcon(nullptr, IDI_WARNING), box.icon);
    EXPECT_TRUE(box.hasOk);
    EXPECT_FALSE(box.hasYes || box.hasNo);
  }
}

TEST_F(LogTest, AlertBoxIsOwnedByTheWindowAndLogged) {
  ASSERT_EQ(1, VRN::OpenEngineLog(nullptr, "GameList"));
  HWND owner = CreateWindowExA(0, "STATIC", "owner", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                               nullptr, nullptr, nullptr);
  ASSERT_NE(nullptr, owner);
  MessageBoxWatcher watcher(IDOK);
  // The owner window is passed through to the box, and the text is also logged.
  VRN::AlertBox(owner, "GameList", "无法构建UI属性系统!");
  const MessageBoxSeen& box = watcher.Seen();
  DestroyWindow(owner);
  ASSERT_TRUE(box.shown);
  EXPECT_EQ(owner, box.owner);

  const std::vector<std::string> lines = FileLines(LogPath("GameList~0.log"));
  ASSERT_EQ(1u, lines.size());
  EXPECT_EQ("无法构建UI属性系统!", LineText(lines[0]));
}

TEST_F(LogTest, AlertBoxWithTextThatCannotBeFormattedShowsNothing) {
  DebugOutputRecorder debugger;
  MessageBoxWatcher watcher(IDOK);
  // Text that cannot be formatted shows no box and returns empty text; the failure is reported
  // under AlertBox's name.
  EXPECT_STREQ("", VRN::AlertBox(nullptr, "GameList", "%ls", L"\xD800"));
  EXPECT_FALSE(watcher.Seen().shown);
  EXPECT_EQ("LOG: AlertBox() IO error.\r\n", debugger.Text());
}

}  // namespace

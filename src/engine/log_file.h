// The engine's log file: time-stamped lines collected in one half of a
// double buffer and written out a half at a time, into numbered or dated
// files in the module's directory. After a fixed number of flushes the next
// file is opened, so no single log grows without end. Everything written can
// be mirrored to a console window.
#pragma once

#include <windows.h>

#include <memory>

#include "engine/critical_section.h"

namespace VRN {

// FormatTime flags: the low two bits choose the parts, 0x100 the file-name
// form ('-' and '_' in place of '/', ':' and ' ').
constexpr int TIME_FULL = 0;       // date, time of day and day of the year
constexpr int TIME_DATE = 1;       // date only
constexpr int TIME_CLOCK = 2;      // time of day only
constexpr int TIME_DATE_CLOCK = 3;  // date and time of day
constexpr int TIME_FILE_NAME = 0x100;

// Writes the local time in the form that flags choose into out (at most size
// bytes with the terminating zero).
void FormatTime(int flags, char* out, int size);

// Naming modes of LogFile::Open.
constexpr int LOG_NAMES_NUMBERED = 0;  // "<base>~<n>.log"
constexpr int LOG_NAMES_DATED = 1;     // "[<date>]<base>~<seconds>.log"; any non-zero mode but 3
constexpr int LOG_NAMES_DATED_TIME = 3;  // as dated, with the time of day in the date text

class LogFile {
 public:
  // Flushes into one file before the next one is opened.
  static constexpr int FLUSH_LIMIT = 3500;
  // Bytes in each half of the double buffer.
  static constexpr size_t HALF_SIZE = 0x100000;
  // File names tried before opening gives up (a directory where nothing can
  // be created must not keep the process busy).
  static constexpr int MAX_NAMES_TRIED = 100;

  LogFile() = default;
  ~LogFile();
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;

  // Opens the first file in the directory of module (the main module when
  // null), named after name or, when that is missing or empty, after the
  // module's file name. With console the lines are also shown in a console
  // window of the process. Returns 1, or 0 when no file could be created or
  // the console could not be set up. A log that is open is closed first.
  int Open(HINSTANCE module, const char* name, int namingMode, bool flushEachLine, bool console);

  // Appends "[<date time>] <text>" and a line end.
  void Write(const char* text);

  // Writes the filled half to the file (and the console), opening the next
  // file first when the current one has had its share of flushes.
  void Flush();

  // Writes what is still waiting, closes the file and frees the console.
  void Close();

  // The file name (without directory) of the file being written; empty when
  // none is open.
  const char* FileName() const { return fileName_; }

 private:
  bool OpenNextFile();
  bool OpenConsole();
  void BuildFileName(char* out, size_t size);
  void WriteToConsole(const char* bytes, size_t size);

  char directory_[MAX_PATH] = "";
  char baseName_[MAX_PATH] = "";
  char fileName_[MAX_PATH] = "";
  HANDLE file_ = INVALID_HANDLE_VALUE;
  int namingMode_ = LOG_NAMES_NUMBERED;
  int fileCount_ = 0;
  int flushCount_ = 0;
  bool flushEachLine_ = false;
  HANDLE console_ = INVALID_HANDLE_VALUE;
  char timeText_[32] = "";

  std::unique_ptr<char[]> buffer_;  // both halves, made by the first Open
  char* filling_ = nullptr;
  size_t filled_ = 0;
  char* other_ = nullptr;

  CriticalSection lock_;
};

}  // namespace VRN

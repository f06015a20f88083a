// The engine's one logging front. WriteLog formats a line printf-style and
// hands it to the engine log file when start-up opened one, and at level 1
// also to the debugger output; AlertBox logs the same way and shows the text
// in a warning box. Formats follow the platform runtime's printf.
#pragma once

#include <windows.h>

namespace VRN {

class LogFile;

// WriteLog levels.
constexpr int LOG_FILE = 0;      // the log file, when one is open
constexpr int LOG_DEBUGGER = 1;  // the log file and the debugger output ("LOG: <text>")
constexpr int LOG_FORMAT_ONLY = 2;  // nothing is written

// Formats the text and writes it as level says. Returns the text; it stays
// valid until the calling thread's next WriteLog or AlertBox (each thread has
// a buffer of its own). When the text cannot be formatted the debugger output
// receives "LOG: WriteLog() IO error." and the result is empty.
// Throws plum::memory::memory_exception when the buffer cannot grow.
const char* WriteLog(int level, const char* format, ...) __attribute__((format(ms_printf, 2, 3)));

// Formats the text, writes it to the log file and shows it in a system-modal
// warning box with an OK button, owned by window, under caption ("Warning"
// when caption is missing or empty). Returns once the box is closed, with
// the text (as WriteLog does; "LOG: AlertBox() IO error." and no box when the
// text cannot be formatted).
const char* AlertBox(HWND window, const char* caption, const char* format, ...)
    __attribute__((format(ms_printf, 3, 4)));

// Makes the engine log object and opens its first file: numbered names,
// a flush after every line and no console, in the directory of module (the
// main module when null), named after name. Returns 1, or 0 when no file could
// be created; the engine then has no log file and lines go nowhere.
int OpenEngineLog(HINSTANCE module, const char* name);

// Closes the engine log file and destroys the log object.
void CloseEngineLog();

// The engine log object, or null when none is open.
LogFile* GetEngineLog();

}  // namespace VRN

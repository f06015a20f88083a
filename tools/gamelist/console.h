// Output of the gamelist tool. Text for people and machines is UTF-8; on a
// console it is handed over as UTF-16, because the console would read the
// bytes in its own code page (GBK on a Chinese system).
#pragma once

#include <string>
#include <string_view>

// Writes UTF-8 text to standard output.
void WriteText(std::string_view utf8);
// Writes bytes to standard output unchanged (entry contents, say).
void WriteBytes(std::string_view bytes);
// Writes UTF-8 text to standard error.
void WriteErrorText(std::string_view utf8);

// Writes "gamelist: <message>" as one line to standard error and returns
// the exit status of a failed run, 2.
int Fail(std::string_view utf8Message);

// Exit statuses.
constexpr int EXIT_CLEAN = 0;
constexpr int EXIT_FINDINGS = 1;  // check found something
constexpr int EXIT_FAILED = 2;    // unreadable input, bad usage, failed write

// Whole-file reading and writing for the verbs, with one-line UTF-8 errors
// that name the file.
#pragma once

#include <string>
#include <string_view>

// `path` in the system's ANSI code page. False with `error` set
// ("PATH: no such file", ...).
bool ReadWholeFile(const std::string& path, std::string* bytes, std::string* error);
bool WriteWholeFile(const std::string& path, std::string_view bytes, std::string* error);

// Whether a file (not a folder) exists at path.
bool FileExists(const std::string& path);

// "PATH: " in UTF-8, the start of every message about a file.
std::string FileLabel(const std::string& path);

// Text conversions at the tool's edges: game lists are GBK (code page 936)
// whatever the system's code page, command-line arguments are in the
// system's ANSI code page, and everything the tool prints is UTF-8.
#pragma once

#include <string>
#include <string_view>

// Code page of the game lists.
constexpr unsigned GBK_CODE_PAGE = 936;

// UTF-8 to UTF-16; malformed sequences become U+FFFD.
std::wstring Utf8ToWide(std::string_view utf8);
// GBK to UTF-8 for display; bytes that are not GBK are replaced.
std::string GbkToUtf8(std::string_view gbk);
// Text in the system's ANSI code page (paths, arguments) to UTF-8.
std::string AnsiToUtf8(std::string_view ansi);
// UTF-16 (wide arguments) to UTF-8, and to GBK where characters that GBK
// lacks become '?'.
std::string WideToUtf8(std::wstring_view wide);
std::string WideToGbk(std::wstring_view wide);

// Strict conversion of a whole text. On failure `error` says where (the
// 1-based line) and why, and `converted` is left as it was.
bool ConvertUtf8ToGbk(std::string_view utf8, std::string* gbk, std::string* error);
bool ConvertGbkToUtf8(std::string_view gbk, std::string* utf8, std::string* error);

// The text with its XML declaration naming `encoding`: the encoding value
// of an existing declaration is replaced (or added after the version);
// without a declaration one is put in front when `addWhenMissing` is set.
std::string DeclareEncoding(std::string_view text, std::string_view encoding,
                            bool addWhenMissing);


// Why the panel's XML library would read this GBK text as UTF-8 (a
// byte-order mark, a declaration naming UTF-8 or no encoding), which
// garbles its names or breaks the parse; empty when it takes the bytes as
// they are or the text is plain ASCII.
std::string Utf8ReadingCause(std::string_view text);

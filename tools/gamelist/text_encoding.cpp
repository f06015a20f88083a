/*
 * Converts text between code pages by going through UTF-16 with the Windows MultiByteToWideChar
 * and WideCharToMultiByte pair. Convert and the wrappers built on it are lenient: they ignore
 * failures and drop or replace bad characters. ConvertLines is strict: it works one line at a time
 * and names the first line whose bytes are invalid or whose characters have no form in the target,
 * along with that character. Declaration and FindPseudoAttribute find the XML declaration and its
 * pseudo-attributes. Utf8ReadingCause uses them to inspect the declaration, and DeclareEncoding to
 * rewrite its encoding.
 */
#include "text_encoding.h"

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace {

// Makes two calls, the first to learn the UTF-16 length and the second to fill a buffer of that
// length. With MB_ERR_INVALID_CHARS, invalid bytes make the first call fail, so ok comes back
// false.
std::wstring ToWide(unsigned codePage, DWORD flags, std::string_view text, bool* ok) {
  *ok = true;
  // Empty text is answered before the API is called, because a zero-length input makes the call
  // fail and would wrongly set ok to false.
  if (text.empty()) return std::wstring();
  const int size = static_cast<int>(text.size());
  const int length = MultiByteToWideChar(codePage, flags, text.data(), size, nullptr, 0);
  if (length <= 0) {
    *ok = false;
    return std::wstring();
  }
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(codePage, flags, text.data(), size, &wide[0], length);
  return wide;
}

// UTF-16 to a code page; `lossy` tells whether a character had to be
// replaced (never reported for UTF-8, which holds every character).
std::string FromWide(unsigned codePage, std::wstring_view wide, bool* lossy) {
  *lossy = false;
  if (wide.empty()) return std::string();
  const int size = static_cast<int>(wide.size());
  const bool utf8 = codePage == CP_UTF8;
  // For GBK, WC_NO_BEST_FIT_CHARS turns a character with no exact form into the default character
  // and sets usedDefault, instead of mapping it to a look-alike. For UTF-8 the API requires flags
  // 0 and no used-default pointer.
  const DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
  BOOL usedDefault = FALSE;
  BOOL* usedDefaultOut = utf8 ? nullptr : &usedDefault;
  const int length =
      WideCharToMultiByte(codePage, flags, wide.data(), size, nullptr, 0, nullptr, usedDefaultOut);
  // A failed size query counts as lossy, with an empty result.
  if (length <= 0) {
    *lossy = true;
    return std::string();
  }
  std::string bytes(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(codePage, flags, wide.data(), size, &bytes[0], length, nullptr,
                      usedDefaultOut);
  *lossy = usedDefault != FALSE;
  return bytes;
}

// Lenient: both flags are dropped, so undecodable input gives an empty or replaced result instead
// of an error.
std::string Convert(unsigned from, unsigned to, std::string_view text) {
  bool ok = false;
  bool lossy = false;
  return FromWide(to, ToWide(from, 0, text, &ok), &lossy);
}

// "U+20AC" for the first character of `wide` that the code page cannot hold.
std::string FirstUnencodable(unsigned codePage, std::wstring_view wide) {
  // Tries one character at a time. A high surrogate followed by another unit is taken as a pair.
  for (size_t i = 0; i < wide.size(); ++i) {
    size_t units = 1;
    if (wide[i] >= 0xD800 && wide[i] < 0xDC00 && i + 1 < wide.size()) units = 2;
    bool lossy = false;
    FromWide(codePage, wide.substr(i, units), &lossy);
    if (lossy) {
      unsigned long code = wide[i];
      // For the pair D83D DE00, code = 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, printed as
      // "U+1F600".
      if (units == 2) code = 0x10000 + ((code - 0xD800) << 10) + (wide[i + 1] - 0xDC00);
      char name[16];
      std::snprintf(name, sizeof name, "U+%04lX", code);
      return name;
    }
    // Skips the low surrogate of a pair that was just tested.
    i += units - 1;
  }
  // Returned when no single character fails alone.
  return "a character";
}

// Converts line by line, so that a failure can name its line; a line break
// is a single byte 0x0A in UTF-8 and in GBK alike.
bool ConvertLines(unsigned from, const char* fromName, unsigned to, const char* toName,
                  std::string_view text, std::string* converted, std::string* error) {
  std::string result;
  // Reserves 1.5 times the input, the ratio between a three-byte UTF-8 Chinese character and its
  // two-byte GBK form.
  result.reserve(text.size() + text.size() / 2);
  size_t start = 0;
  // The bound allows start to equal the size, so text ending in "\n" yields a last, empty line.
  // "a\n" converts as "a", then "", and comes out as "a\n".
  for (int line = 1; start <= text.size(); ++line) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view piece = text.substr(start, end - start);
    bool ok = false;
    const std::wstring wide = ToWide(from, MB_ERR_INVALID_CHARS, piece, &ok);
    if (!ok) {
      *error = "line " + std::to_string(line) + ": bytes that are not " + fromName;
      return false;
    }
    bool lossy = false;
    // The piece is appended before the lossy check. On failure the whole result is dropped and
    // converted is left untouched.
    result += FromWide(to, wide, &lossy);
    if (lossy) {
      *error = "line " + std::to_string(line) + ": " + FirstUnencodable(to, wide) +
               " has no " + toName + " form";
      return false;
    }
    // The last piece has no line break after it, so none is added.
    if (end == text.size()) break;
    result += '\n';
    start = end + 1;
  }
  *converted = std::move(result);
  return true;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The value of pseudo-attribute `name` inside a declaration: the offsets of
// the value between its quotes; false when absent.
bool FindPseudoAttribute(std::string_view declaration, std::string_view name, size_t* begin,
                         size_t* end) {
  // Tries each occurrence of the name. It must follow a blank, so "xencoding" does not match
  // "encoding". Then come optional blanks, "=", optional blanks and a quote. The value runs to the
  // next quote of the same kind.
  for (size_t at = declaration.find(name); at != std::string_view::npos;
       at = declaration.find(name, at + 1)) {
    if (at == 0 || !IsBlank(declaration[at - 1])) continue;
    size_t i = at + name.size();
    while (i < declaration.size() && IsBlank(declaration[i])) ++i;
    if (i >= declaration.size() || declaration[i] != '=') continue;
    ++i;
    while (i < declaration.size() && IsBlank(declaration[i])) ++i;
    if (i >= declaration.size() || (declaration[i] != '"' && declaration[i] != '\'')) continue;
    const size_t close = declaration.find(declaration[i], i + 1);
    // An unclosed quote ends the search with false instead of trying later occurrences.
    if (close == std::string_view::npos) return false;
    *begin = i + 1;
    *end = close;
    return true;
  }
  return false;
}

}  // namespace

std::wstring Utf8ToWide(std::string_view utf8) {
  bool ok = false;
  return ToWide(CP_UTF8, 0, utf8, &ok);
}

std::string GbkToUtf8(std::string_view gbk) { return Convert(GBK_CODE_PAGE, CP_UTF8, gbk); }

std::string AnsiToUtf8(std::string_view ansi) { return Convert(CP_ACP, CP_UTF8, ansi); }

std::string WideToUtf8(std::wstring_view wide) {
  bool lossy = false;
  return FromWide(CP_UTF8, wide, &lossy);
}

// Lenient: characters that GBK lacks become the default character, with no error.
std::string WideToGbk(std::wstring_view wide) {
  bool lossy = false;
  return FromWide(GBK_CODE_PAGE, wide, &lossy);
}

bool ConvertUtf8ToGbk(std::string_view utf8, std::string* gbk, std::string* error) {
  return ConvertLines(CP_UTF8, "UTF-8", GBK_CODE_PAGE, "GBK", utf8, gbk, error);
}

bool ConvertGbkToUtf8(std::string_view gbk, std::string* utf8, std::string* error) {
  return ConvertLines(GBK_CODE_PAGE, "GBK", CP_UTF8, "UTF-8", gbk, utf8, error);
}

namespace {

const std::string_view kXmlOpening = "<?xml";

// The text's XML declaration up to its "?>"; false without one.
bool Declaration(std::string_view text, std::string_view* declaration) {
  const size_t close = text.find("?>");
  if (text.substr(0, kXmlOpening.size()) != kXmlOpening || text.size() <= kXmlOpening.size() ||
      !IsBlank(text[kXmlOpening.size()]) || close == std::string_view::npos) {
    return false;
  }
  *declaration = text.substr(0, close);
  return true;
}

}  // namespace

// The checks run in order. ASCII-only content gives empty even with a byte-order mark. A mark with
// non-ASCII content is a cause. No declaration gives empty. A missing or empty encoding is a
// cause. So is UTF-8 in any case: "utf-8" is uppercased to "UTF-8". Any other named encoding gives
// empty.
std::string Utf8ReadingCause(std::string_view text) {
  const std::string_view bom = "\xEF\xBB\xBF";
  const bool hasBom = text.substr(0, bom.size()) == bom;
  const std::string_view content = hasBom ? text.substr(bom.size()) : text;
  if (std::none_of(content.begin(), content.end(),
                   [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) {
    return std::string();
  }
  if (hasBom) return "the text starts with a UTF-8 byte order mark";
  std::string_view declaration;
  if (!Declaration(text, &declaration)) return std::string();
  size_t begin = 0;
  size_t end = 0;
  if (!FindPseudoAttribute(declaration, "encoding", &begin, &end)) {
    return "the declaration names no encoding";
  }
  std::string encoding(declaration.substr(begin, end - begin));
  std::transform(encoding.begin(), encoding.end(), encoding.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  if (encoding.empty()) return "the declaration names no encoding";
  if (encoding == "UTF-8" || encoding == "UTF8") return "the declaration names UTF-8";
  return std::string();
}

// The declaration view starts at offset 0 of the text, so its offsets also index result directly.
std::string DeclareEncoding(std::string_view text, std::string_view encoding,
                            bool addWhenMissing) {
  std::string_view declaration;
  if (!Declaration(text, &declaration)) {
    if (!addWhenMissing) return std::string(text);
    return "<?xml version=\"1.0\" encoding=\"" + std::string(encoding) + "\"?>\n" +
           std::string(text);
  }
  std::string result(text);
  size_t begin = 0;
  size_t end = 0;
  if (FindPseudoAttribute(declaration, "encoding", &begin, &end)) {
    return result.replace(begin, end - begin, encoding);
  }
  const std::string attribute = " encoding=\"" + std::string(encoding) + "\"";
  // The encoding belongs right after the version.
  size_t at = declaration.size();
  // With `<?xml version="1.0"?>` the version's closing quote is at 18. The attribute goes in at
  // 19, giving `<?xml version="1.0" encoding="GBK"?>`. Without a version it goes just before "?>".
  if (FindPseudoAttribute(declaration, "version", &begin, &end)) at = end + 1;
  return result.insert(at, attribute);
}

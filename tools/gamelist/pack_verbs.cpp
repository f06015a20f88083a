// pack and unpack: between XML text and packed game-list files.
#include <string>

#include "console.h"
#include "files.h"
#include "gamelist/game_list_file.h"
#include "packed_input.h"
#include "text_encoding.h"
#include "verbs.h"

namespace {

// The encoding a packed list declares: the panel's XML library reads any
// declaration other than UTF-8 byte for byte.
const char kListEncoding[] = "gb2312";
// Declared by unpack --utf8 once the text has been converted to UTF-8.
const char kUtf8Encoding[] = "UTF-8";
// The UTF-8 byte order mark, which pack --utf8 drops before converting.
const std::string_view kUtf8Bom = "\xEF\xBB\xBF";

}  // namespace

// Reads IN whole, converts it from UTF-8 to GBK with a gb2312 declaration when --utf8 is given,
// packs it and writes OUT. Each failure prints one line and returns status 2.
int RunPack(const Arguments& arguments) {
  const std::string& in = arguments.positionals[0];
  const std::string& out = arguments.positionals[1];
  std::string text;
  std::string error;
  if (!ReadWholeFile(in, &text, &error)) return Fail(error);
  if (arguments.Has("--utf8")) {
    std::string_view utf8 = text;
    // Without this step, the mark's bytes would reach ConvertUtf8ToGbk ahead of the text.
    if (utf8.substr(0, kUtf8Bom.size()) == kUtf8Bom) utf8.remove_prefix(kUtf8Bom.size());
    std::string gbk;
    if (!ConvertUtf8ToGbk(utf8, &gbk, &error)) return Fail(FileLabel(in) + error);
    text = DeclareEncoding(gbk, kListEncoding, true);
  }
  std::string packed;
  // A refusal from PackGameList is reported as the text being too large.
  if (!PackGameList(text, &packed)) return Fail(FileLabel(in) + "too large to pack");
  if (!WriteWholeFile(out, packed, &error)) return Fail(error);
  return EXIT_CLEAN;
}

// Unpacks IN and writes its text to OUT; without --utf8 the GBK bytes are written unchanged.
int RunUnpack(const Arguments& arguments) {
  const std::string& in = arguments.positionals[0];
  const std::string& out = arguments.positionals[1];
  std::string text;
  std::string error;
  if (!ReadPackedText(in, &text, &error)) return Fail(error);
  if (arguments.Has("--utf8")) {
    std::string utf8;
    // Conversion errors do not name the file, so the label is added here; the errors from
    // ReadPackedText already carry it.
    if (!ConvertGbkToUtf8(text, &utf8, &error)) return Fail(FileLabel(in) + error);
    text = DeclareEncoding(utf8, kUtf8Encoding, false);
  }
  if (!WriteWholeFile(out, text, &error)) return Fail(error);
  return EXIT_CLEAN;
}

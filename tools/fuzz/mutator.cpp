/*
 * Applies random edits to an input's bytes and makes the generator that drives them. Mutate picks
 * from one to sixteen edits, each chosen from a fixed set; formats whose dictionary is marked as
 * XML get three more kinds of edit. InputRng builds the generator from the run seed, the format's
 * name and the input index, so the same three values always give the same edits. Edits that insert
 * go through Insert, which drops any insertion that would make the input longer than
 * MAX_INPUT_BYTES.
 */
#include "mutator.h"


namespace fuzz {

namespace {

// Element nesting just under, at and over the bound both XML libraries
// keep (512 levels), and over what the game-list readers were once given.
constexpr size_t NESTING_DEPTHS[] = {1, 258, 259, 260, 511, 512, 513, 2000};

const char* const NUMBER_TEXTS[] = {
    "0", "-1", "1", "2147483647", "2147483648", "-2147483648", "-2147483649",
    "4294967295", "4294967296", "99999999999999999999", "+7", " 12", "0x10", "1e9", "-0"};

const uint32_t EXTREME_VALUES[] = {0u, 1u, 0x7Fu, 0x80u, 0xFFu, 0x7FFFu, 0x8000u, 0xFFFFu,
                                   0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu, 0xFFFFFFFEu};

void Insert(std::string& bytes, size_t at, const std::string& text) {
  // The whole insertion is skipped, not shortened, and the caller is not told.
  if (bytes.size() + text.size() > MAX_INPUT_BYTES) return;
  bytes.insert(at, text);
}

// A stretch of at least one byte, mostly short.
size_t SpanLength(size_t available, Rng& rng) {
  if (available == 0) return 0;
  // Spans are capped at 64 bytes except one time in eight, when they may run to the end. For
  // example, with 500 bytes available, most spans fall within 1 to 64 bytes.
  size_t limit = rng.OneIn(8) ? available : (available < 64 ? available : 64);
  return 1 + rng.Below(limit);
}

void FlipBit(std::string& bytes, Rng& rng) {
  if (bytes.empty()) return;
  bytes[rng.Below(bytes.size())] ^= static_cast<char>(1u << rng.Below(8));
}

void SetByte(std::string& bytes, Rng& rng) {
  if (bytes.empty()) return;
  // Half the time the byte comes from this list of byte extremes and markup or escape characters;
  // otherwise it is any byte value.
  static const unsigned char interesting[] = {0x00, 0x01, 0x7F, 0x80, 0xFF, '<', '>', '"', '&', '\\'};
  unsigned char value = rng.OneIn(2) ? interesting[rng.Below(sizeof interesting)]
                                     : static_cast<unsigned char>(rng.Below(256));
  bytes[rng.Below(bytes.size())] = static_cast<char>(value);
}

void InsertToken(std::string& bytes, const Dictionary& dictionary, Rng& rng) {
  if (dictionary.tokens.empty()) return;
  // The position may equal the size, so a token can also be appended.
  Insert(bytes, rng.Below(bytes.size() + 1), dictionary.tokens[rng.Below(dictionary.tokens.size())]);
}

void DeleteSpan(std::string& bytes, Rng& rng) {
  if (bytes.empty()) return;
  size_t at = rng.Below(bytes.size());
  // The span is measured from `at`, so the erase never reaches past the end.
  bytes.erase(at, SpanLength(bytes.size() - at, rng));
}

// Copies a stretch elsewhere, inserted or over what is there, sometimes
// many times over (a record repeated thousands of times).
void CopySpan(std::string& bytes, Rng& rng) {
  if (bytes.empty()) return;
  size_t from = rng.Below(bytes.size());
  std::string chunk = bytes.substr(from, SpanLength(bytes.size() - from, rng));
  size_t to = rng.Below(bytes.size() + 1);
  if (rng.OneIn(3)) {
    // Overwriting near the end lengthens the string. When `to` equals the size, the chunk is
    // simply appended.
    bytes.replace(to, chunk.size(), chunk);
    return;
  }
  size_t times = rng.OneIn(8) ? 1 + rng.Below(2000) : 1;
  std::string repeated;
  // The repeat count goes up to 2000, but the repeated text stops growing at a quarter of
  // MAX_INPUT_BYTES. Insert can still drop it.
  for (size_t i = 0; i < times && repeated.size() + chunk.size() <= MAX_INPUT_BYTES / 4; ++i) repeated += chunk;
  Insert(bytes, to, repeated);
}

void Truncate(std::string& bytes, Rng& rng) {
  if (!bytes.empty()) bytes.resize(rng.Below(bytes.size()));
}

// A 16- or 32-bit field, in either byte order, set to a limit, to the
// input's size or just past it: lengths and offsets that lie.
void SetField(std::string& bytes, Rng& rng) {
  size_t width = rng.OneIn(3) ? 2 : 4;
  if (bytes.size() < width) return;
  size_t at = rng.Below(bytes.size() - width + 1);
  // Because the width is 2 or 4, this rounds down to a multiple of the width. For example, 7
  // becomes 4 for a 4-byte field, which still stays in range.
  if (rng.OneIn(2)) at &= ~(width - 1);
  uint32_t value;
  switch (rng.Below(3)) {
    case 0: value = static_cast<uint32_t>(bytes.size()); break;
    case 1: value = static_cast<uint32_t>(bytes.size() + 1); break;
    default: value = EXTREME_VALUES[rng.Below(sizeof EXTREME_VALUES / sizeof EXTREME_VALUES[0])];
  }
  bool bigEndian = rng.OneIn(2);
  for (size_t i = 0; i < width; ++i) {
    // For example, 0x12345678 is written big-endian as 12 34 56 78 and little-endian as 78 56 34
    // 12. A 2-byte field keeps only the low 16 bits.
    size_t shift = 8 * (bigEndian ? width - 1 - i : i);
    bytes[at + i] = static_cast<char>((value >> shift) & 0xFF);
  }
}

// Replaces a run of digits with a number at or past the 32-bit limits.
void ReplaceNumber(std::string& bytes, Rng& rng) {
  if (bytes.empty()) return;
  size_t start = rng.Below(bytes.size());
  while (start < bytes.size() && (bytes[start] < '0' || bytes[start] > '9')) ++start;
  // Only digits at or after the random start are found. An input whose digits all come earlier is
  // left unchanged.
  if (start == bytes.size()) return;
  size_t end = start;
  while (end < bytes.size() && bytes[end] >= '0' && bytes[end] <= '9') ++end;
  // The whole digit run is replaced, so "x42y" can become "x4294967296y".
  bytes.replace(start, end - start, NUMBER_TEXTS[rng.Below(sizeof NUMBER_TEXTS / sizeof NUMBER_TEXTS[0])]);
}

// Opening tags nested around the bound, closed or left open.
void Nest(std::string& bytes, Rng& rng) {
  size_t depth = NESTING_DEPTHS[rng.Below(sizeof NESTING_DEPTHS / sizeof NESTING_DEPTHS[0])];
  const char* name = rng.OneIn(2) ? "a" : "Node id=\"1\" nodetypeid=\"3\" havesubtree=\"1\"";
  std::string text;
  for (size_t i = 0; i < depth; ++i) text += std::string("<") + name + ">";
  if (rng.OneIn(2)) {
    // Checking the first character tells the two names apart. The long name closes with its bare
    // element name.
    const char* close = name[0] == 'a' ? "</a>" : "</Node>";
    for (size_t i = 0; i < depth; ++i) text += close;
  }
  Insert(bytes, rng.Below(bytes.size() + 1), text);
}

// A lone GBK lead byte: at the end, before a quote or a tag, or anywhere.
void LeadByte(std::string& bytes, Rng& rng) {
  char lead = static_cast<char>(0x81 + rng.Below(0xFE - 0x81 + 1));
  size_t at = bytes.size();
  // Three times in four, the byte goes at a random position, and half of those times it moves to
  // the next quote or '<'. Otherwise it is appended at the end.
  if (!rng.OneIn(4) && !bytes.empty()) {
    at = rng.Below(bytes.size());
    size_t quote = bytes.find_first_of("\"<", at);
    if (quote != std::string::npos && rng.OneIn(2)) at = quote;
  }
  Insert(bytes, at, std::string(1, lead));
}

}  // namespace

uint64_t Rng::Next() {
  // The state moves by a fixed step on each call and the result is a mix of the new state, so the
  // sequence depends only on the starting state.
  uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

Rng InputRng(uint64_t runSeed, const std::string& format, uint64_t index) {
  uint64_t hash = 1469598103934665603ull;  // FNV-1a of the format's name
  for (unsigned char c : format) hash = (hash ^ c) * 1099511628211ull;
  Rng mixer(runSeed ^ hash);
  // The index is folded in after the seed and name are mixed, so neighbouring indexes give
  // unrelated generators.
  return Rng(mixer.Next() ^ (index * 0xD1B54A32D192ED03ull));
}

void Mutate(std::string& bytes, const Dictionary& dictionary, Rng& rng) {
  // Most inputs get one to four edits; one in four gets up to sixteen.
  size_t count = 1 + rng.Below(rng.OneIn(4) ? 16 : 4);
  for (size_t i = 0; i < count; ++i) {
    // Cases 9 to 11 are reachable only for XML dictionaries. Bit flips and token insertions each
    // take two cases, which doubles their share.
    switch (rng.Below(dictionary.xml ? 12 : 9)) {
      case 0: case 1: FlipBit(bytes, rng); break;
      case 2: SetByte(bytes, rng); break;
      case 3: case 4: InsertToken(bytes, dictionary, rng); break;
      case 5: DeleteSpan(bytes, rng); break;
      case 6: CopySpan(bytes, rng); break;
      case 7: if (rng.OneIn(4)) Truncate(bytes, rng); else SetField(bytes, rng); break;
      case 8: SetField(bytes, rng); break;
      case 9: ReplaceNumber(bytes, rng); break;
      case 10: if (rng.OneIn(4)) Nest(bytes, rng); else ReplaceNumber(bytes, rng); break;
      default: LeadByte(bytes, rng); break;
    }
  }
}

std::vector<std::string> XmlTokens() {
  std::vector<std::string> tokens = {
      "<", ">", "</", "/>", "=\"", "\"", "'", "<!--", "-->", "<![CDATA[", "]]>", "<?", "?>",
      "<!DOCTYPE a [<!ENTITY e \"x\">]>", "&amp;", "&lt;", "&#", "&#x", "&#65;", "&#xFFFFFFFF;",
      "&#99999999999;", "&unknown;", "&", "<?xml version=\"1.0\" encoding=\"gb2312\"?>",
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>", "\xEF\xBB\xBF", " a=\"1\"", " a=\"1\" a=\"2\"",
      std::string("\0", 1), "\r\n", "\t", "\\", "/", "..\\", "C:\\", "\xD6\xD0\xCE\xC4", "\x81", "\xFE"};
  // The number texts are also offered as tokens, so they can be inserted anywhere and not only
  // over digits.
  for (const char* number : NUMBER_TEXTS) tokens.push_back(number);
  return tokens;
}

}  // namespace fuzz

/*
 * These tests cover the packed game-list format. It is a header of PACKED_HEADER_SIZE bytes, all
 * zero except a four-byte little-endian text length at PACKED_LENGTH_OFFSET, followed by one zlib
 * stream. The helpers pack texts with PackGameList and rewrite the length field, so the tests can
 * check round trips, how far a claimed length may exceed the text, and a table of malformed files
 * that UnpackGameList must refuse without writing its output. ReadPackedFile is then run on files
 * in a TempDir, checking parsing into a TiXmlDocument, the nesting bound, missing and locked
 * files, and the path length limit.
 */
#include "gamelist/game_list_file.h"

#include <windows.h>

#include <gtest/gtest.h>
#include <tinyxml.h>
#include <zlib.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "deep_xml.h"
#include "temp_dir.h"
#include "test_documents.h"

namespace {

// A whole game-list document with one game whose name is not ASCII, so tests can see that the
// bytes pass through unchanged.
const std::string TEXT = GameListXml("<Games><g id='1' name='游戏大厅'/></Games>");

// A failed pack records a non-fatal failure and returns whatever was written, so the calling test
// keeps running.
std::string Packed(const std::string& text) {
  std::string packed;
  EXPECT_TRUE(PackGameList(text, &packed));
  return packed;
}

// Reads the four length bytes from last to first, shifting each one in, so the first byte is least
// significant: the bytes 04 00 00 00 give 4.
uint32_t LengthField(const std::string& packed) {
  uint32_t length = 0;
  for (int i = 3; i >= 0; --i) {
    length = length << 8 | static_cast<unsigned char>(packed[PACKED_LENGTH_OFFSET + i]);
  }
  return length;
}

// The inverse of LengthField: byte i takes bits 8i to 8i+7, so 1004 (0x3EC) is written as EC 03 00
// 00. The copy taken by value leaves the caller's string alone.
std::string WithLength(std::string packed, uint32_t length) {
  for (size_t i = 0; i < 4; ++i) {
    packed[PACKED_LENGTH_OFFSET + i] = static_cast<char>(length >> (8 * i) & 0xFF);
  }
  return packed;
}

// Assumes `packed` holds at least a full header; a shorter string would make the unsigned
// difference wrap.
size_t BodySize(const std::string& packed) { return packed.size() - PACKED_HEADER_SIZE; }

// A text nested `depth` elements deep.
std::string Nested(size_t depth) {
  std::string text;
  // Each level adds "<a>" and "</a>", 3 + 4 = 7 bytes, so the reservation is exact.
  text.reserve(depth * 7);
  for (size_t i = 0; i < depth; ++i) text += "<a>";
  for (size_t i = 0; i < depth; ++i) text += "</a>";
  return text;
}

TEST(PackGameList, HeaderHoldsTheLengthAndZeros) {
  const std::string packed = Packed(TEXT);
  ASSERT_GT(packed.size(), PACKED_HEADER_SIZE);
  EXPECT_EQ(TEXT.size(), LengthField(packed));
  // Every header byte outside the four length bytes must be zero.
  for (size_t i = 0; i < PACKED_HEADER_SIZE; ++i) {
    if (i >= PACKED_LENGTH_OFFSET && i < PACKED_LENGTH_OFFSET + 4) continue;
    EXPECT_EQ(0, packed[i]) << "header byte " << i;
  }
  // The body is one stream in zlib's own format, readable by uncompress.
  std::vector<Bytef> text(TEXT.size());
  // The buffer is exactly the text's size, and uncompress sets `length` to the bytes it actually
  // wrote.
  uLongf length = static_cast<uLongf>(text.size());
  ASSERT_EQ(Z_OK, uncompress(text.data(), &length,
                             reinterpret_cast<const Bytef*>(packed.data()) + PACKED_HEADER_SIZE,
                             static_cast<uLong>(BodySize(packed))));
  EXPECT_EQ(TEXT, std::string(text.begin(), text.begin() + length));
}

TEST(PackGameList, RoundTripsAnyBytes) {
  // Besides XML, the set includes an empty text, a 4-byte string with an embedded NUL and a 0xFF
  // byte, and 5000 levels of nesting, because packing works on bytes and not on XML.
  const std::string texts[] = {"", "<a/>", TEXT, std::string("x\0y\xFF", 4), Nested(5000)};
  for (const std::string& text : texts) {
    // Pre-filled, so the comparison shows that a successful unpack replaces the output rather than
    // appending to it.
    std::string unpacked = "left over";
    ASSERT_TRUE(UnpackGameList(Packed(text), &unpacked)) << text.size();
    EXPECT_EQ(text, unpacked);
  }
}

// The header may claim more than the text (memory is only wasted) up to
// what the body can expand to; one byte more and the file is refused.
TEST(UnpackGameList, ClaimUpToWhatTheBodyCanExpandTo) {
  const std::string packed = Packed("<a/>");
  // Computed in 64 bits so the product cannot wrap before it is cast to the 32-bit field.
  const uint64_t most = BodySize(packed) * uint64_t{MAX_INFLATE_RATIO};
  std::string text;
  ASSERT_TRUE(UnpackGameList(WithLength(packed, 4 + 1000), &text));
  EXPECT_EQ("<a/>", text);
  ASSERT_TRUE(UnpackGameList(WithLength(packed, static_cast<uint32_t>(most)), &text));
  EXPECT_EQ("<a/>", text);
  EXPECT_FALSE(UnpackGameList(WithLength(packed, static_cast<uint32_t>(most + 1)), &text));
}

// A zlib stream cannot expand more than MAX_INFLATE_RATIO times.
TEST(UnpackGameList, RatioBoundsTheDensestStream) {
  // 16 MiB of zeros compresses about as densely as zlib allows, so its body is the smallest
  // possible for its size.
  const std::string zeros(1 << 24, '\0');
  const std::string packed = Packed(zeros);
  EXPECT_LE(zeros.size(), BodySize(packed) * MAX_INFLATE_RATIO);
  // The lower bound keeps the ratio tight: zeros must expand by more than MAX_INFLATE_RATIO - 8.
  EXPECT_GT(zeros.size(), BodySize(packed) * (MAX_INFLATE_RATIO - 8));
}

// `bytes` is built only when the test runs, so the expectation inside Packed is checked within
// that test; `name` becomes the test's name.
struct BadFile {
  const char* name;
  std::function<std::string()> bytes;
};

// Lets gtest print a case by its name instead of dumping its bytes.
void PrintTo(const BadFile& c, std::ostream* os) { *os << c.name; }

// Each case breaks one layer: the header size, the body's presence, the zlib stream's trailing
// 4-byte Adler-32 checksum or integrity, the stream format itself, or the claimed length, which is
// tried both below the text and at the 32-bit maximum.
const BadFile BAD_FILES[] = {
    {"empty file", [] { return std::string(); }},
    {"short header", [] { return Packed(TEXT).substr(0, PACKED_HEADER_SIZE - 1); }},
    {"header alone", [] { return Packed(TEXT).substr(0, PACKED_HEADER_SIZE); }},
    {"header alone claiming nothing",
     [] { return WithLength(Packed(TEXT), 0).substr(0, PACKED_HEADER_SIZE); }},
    {"body without its checksum",
     [] {
       const std::string packed = Packed(TEXT);
       return packed.substr(0, packed.size() - 4);
     }},
    {"half a body",
     [] {
       const std::string packed = Packed(TEXT);
       return packed.substr(0, PACKED_HEADER_SIZE + BodySize(packed) / 2);
     }},
    {"corrupt body",
     [] {
       std::string packed = Packed(TEXT);
       // Starts two bytes into the body, past zlib's two-byte stream header, so decoding begins
       // normally and fails later.
       for (size_t i = PACKED_HEADER_SIZE + 2; i < packed.size(); ++i) packed[i] ^= 0x55;
       return packed;
     }},
    {"not a zlib stream",
     [] { return std::string(PACKED_HEADER_SIZE, '\0') + "<?xml version=\"1.0\"?><a/>"; }},
    {"claim one short of the text",
     [] { return WithLength(Packed(TEXT), static_cast<uint32_t>(TEXT.size() - 1)); }},
    {"claim of 4 GiB", [] { return WithLength(Packed(TEXT), 0xFFFFFFFFu); }},
};

class BadFileTest : public ::testing::TestWithParam<BadFile> {};

TEST_P(BadFileTest, IsRefused) {
  std::string text = "untouched";
  // `text` must still hold "untouched", showing that UnpackGameList writes its output only on
  // success.
  EXPECT_FALSE(UnpackGameList(GetParam().bytes(), &text));
  EXPECT_EQ("untouched", text);
}

// A failed read leaves the document as it was.
TEST_P(BadFileTest, ReadFails) {
  TempDir dir;
  // The same file name the loader uses for the shared list.
  const std::string path = dir.Write("gamelist_2.zip", GetParam().bytes());
  TiXmlDocument document;
  // A document already holding a root, so a failed read can be seen to leave it in place.
  document.Parse("<kept/>");
  EXPECT_FALSE(ReadPackedFile(document, path.c_str()));
  ASSERT_NE(nullptr, document.RootElement());
  EXPECT_STREQ("kept", document.RootElement()->Value());
}

// The name generator turns spaces into underscores, since gtest test names cannot contain spaces.
INSTANTIATE_TEST_SUITE_P(Files, BadFileTest, ::testing::ValuesIn(BAD_FILES),
                         [](const ::testing::TestParamInfo<BadFile>& info) {
                           std::string name = info.param.name;
                           for (char& c : name) {
                             if (c == ' ') c = '_';
                           }
                           return name;
                         });

class ReadPackedFileTest : public ::testing::Test {
 protected:
  // Reads the packed text from a file; the document's root name, or "" when
  // the read fails.
  std::string ReadRoot(const std::string& text) {
    const std::string path = dir_.Write("list.zip", Packed(text));
    TiXmlDocument document;
    if (!ReadPackedFile(document, path.c_str())) return "";
    // "(none)" tells a parse that made no root element apart from a failed read, which gives "".
    return document.RootElement() != nullptr ? document.RootElement()->Value() : "(none)";
  }

  TempDir dir_;
};

TEST_F(ReadPackedFileTest, ParsesTheText) {
  const std::string path = dir_.Write("list.zip", Packed(TEXT));
  TiXmlDocument document;
  ASSERT_TRUE(ReadPackedFile(document, path.c_str()));
  // Each TiXmlHandle step yields a null handle when its child is missing, so one null check covers
  // the whole path.
  const TiXmlElement* game = TiXmlHandle(&document).FirstChild("GameList").FirstChild("Games")
                                 .FirstChild("g").ToElement();
  ASSERT_NE(nullptr, game);
  EXPECT_STREQ("游戏大厅", game->Attribute("name"));  // GBK bytes kept as they are
}

TEST_F(ReadPackedFileTest, TextsThatDoNotParse) {
  EXPECT_EQ("", ReadRoot(""));
  // The end tag does not match the open Games element.
  EXPECT_EQ("", ReadRoot("<GameList><Games></GameList>"));
  // A UTF-8 text cut inside a sequence.
  EXPECT_EQ("", ReadRoot("<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>\xE4"));
  // A comment parses, but makes no root element.
  EXPECT_EQ("(none)", ReadRoot("<?xml version=\"1.0\"?><!-- nothing -->"));
}

// The parser recurses once per level; past the bound it stops with its
// own error instead of overflowing the stack on a million levels.
TEST_F(ReadPackedFileTest, RefusesDeepNesting) {
  // Exactly MAX_XML_DEPTH levels still parse; one level more must fail.
  EXPECT_EQ("a", ReadRoot(Nested(MAX_XML_DEPTH)));
  for (const std::string& text : {Nested(MAX_XML_DEPTH + 1), DeeplyNestedXml("")}) {
    const std::string path = dir_.Write("deep.zip", Packed(text));
    TiXmlDocument document;
    EXPECT_FALSE(ReadPackedFile(document, path.c_str()));
    // The error id shows the refusal came from the parser's nesting bound and not from unpacking.
    EXPECT_EQ(TiXmlBase::TIXML_ERROR_NESTING_TOO_DEEP, document.ErrorId());
  }
}

TEST_F(ReadPackedFileTest, MissingOrLockedFile) {
  TiXmlDocument document;
  EXPECT_FALSE(ReadPackedFile(document, dir_.File("missing.zip").c_str()));
  EXPECT_FALSE(ReadPackedFile(document, nullptr));

  const std::string path = dir_.Write("list.zip", Packed(TEXT));
  // Share mode 0 makes every other open of the file fail while this handle lives, including the
  // read inside ReadPackedFile; once the handle is closed, the same file reads.
  HANDLE writer = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, writer);
  EXPECT_FALSE(ReadPackedFile(document, path.c_str()));
  CloseHandle(writer);
  EXPECT_TRUE(ReadPackedFile(document, path.c_str()));
}

// A file whose path is 260 bytes long, made and removed through the
// long-path form of the wide functions.
class LongPathFile {
 public:
  LongPathFile(const std::string& path, const std::string& bytes)
      : wide_(L"\\\\?\\" + Widen(path)) {
    HANDLE file = CreateFileW(wide_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    // Set only when the file opened and every byte was written.
    created_ = file != INVALID_HANDLE_VALUE &&
               WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
               written == bytes.size();
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  }
  // Deletes through the same prefixed path. Copying is deleted, so each file is deleted once.
  ~LongPathFile() { DeleteFileW(wide_.c_str()); }
  LongPathFile(const LongPathFile&) = delete;
  LongPathFile& operator=(const LongPathFile&) = delete;
  bool Created() const { return created_; }

 private:
  // Maps each byte to one wide character, which matches the narrow path only for ASCII.
  static std::wstring Widen(const std::string& ascii) {
    return std::wstring(ascii.begin(), ascii.end());
  }

  std::wstring wide_;
  bool created_ = false;
};

// Paths are 259 bytes at most, as in every path buffer of the panel.
TEST_F(ReadPackedFileTest, PathOf260BytesIsRefused) {
  const std::string folder = dir_.Path() + "\\";
  // Pads the folder with 'n' up to 259 bytes in all; for example, a 40-byte folder gets 219 of
  // them. This assumes the folder is shorter than 259 bytes.
  const std::string longest = folder + std::string(259 - folder.size(), 'n');
  dir_.Write(longest.substr(folder.size()), Packed(TEXT));
  TiXmlDocument document;
  EXPECT_TRUE(ReadPackedFile(document, longest.c_str()));

  // 260 bytes. The file really exists through the long-path form, so the refusal comes from the
  // length and not from a missing file.
  const std::string tooLong = longest + "x";
  LongPathFile file(tooLong, Packed(TEXT));
  ASSERT_TRUE(file.Created());
  EXPECT_FALSE(ReadPackedFile(document, tooLong.c_str()));
}

}  // namespace

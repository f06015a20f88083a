// The gamelist tool's pack verbs, run as a program on engine packs written
// by the tests with PackArchive.
#include <windows.h>

#include <zlib.h>

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/pack_archive.h"
#include "temp_dir.h"
#include "tool_runner.h"

namespace {

// Password the encrypted fixture pack is written with, and that the verbs must be given to read
// it.
const char kPassword[] = "kimqziggdjrg";

// One pack entry: its name as stored and its exact content.
struct Entry {
  std::string name;
  std::string bytes;
};

// Bytes of every value, with runs of CR and LF that a text-mode stream would change.
std::string BinaryBytes(size_t size) {
  // The seed is fixed, so calls with the same size give the same bytes, and separately built
  // copies compare equal. Every seventh index is LF, otherwise every eleventh is CR, otherwise the
  // byte is bits 16 to 23 of a linear congruential state whose unsigned overflow wraps. Indexes 21
  // and 22 give LF then CR; indexes 55 and 56 give CR then LF.
  std::string bytes(size, '\0');
  unsigned state = 7;
  for (size_t i = 0; i < size; ++i) {
    state = state * 1103515245 + 12345;
    bytes[i] = static_cast<char>(i % 7 == 0 ? '\n' : i % 11 == 0 ? '\r' : state >> 16);
  }
  return bytes;
}

// Text with CR LF, 70000 bytes of BinaryBytes, and a non-ASCII name containing a backslash whose
// 3000 bytes are all 0x1A, the byte a Windows text-mode read treats as end of file.
std::vector<Entry> SampleEntries() {
  return {{"Index.xml", "<Resources>\r\n</Resources>\r\n"},
          {"Skins/GameList/TreeView.png", BinaryBytes(70000)},
          {"皮肤\\背景.png", std::string(3000, '\x1A')}};
}

void WritePack(const std::string& path, const char* password, const std::vector<Entry>& entries) {
  // Builds a pack with the engine's writer, one AddData per entry in the given order, then Close.
  // A failed ASSERT here returns only from this helper.
  VRN::PackArchivePtr pack(VRN::CreatePackArchive());
  ASSERT_EQ(1, pack->Open(path.c_str(), password, VRN::PACK_CREATE));
  for (const Entry& e : entries) {
    ASSERT_EQ(1, pack->AddData(e.name.c_str(), e.bytes.data(), e.bytes.size()));
  }
  ASSERT_EQ(1, pack->Close());
}

// An entry read back with the engine's own reader.
std::string ReadEntry(const std::string& path, const char* password, const std::string& name) {
  // Keeps a pack that does not open apart from an entry that is absent or reads short. A size of
  // zero also counts as no entry.
  VRN::PackArchivePtr pack(VRN::CreatePackArchive());
  if (!pack->Open(path.c_str(), password, VRN::PACK_READ)) return "<no pack>";
  std::string bytes(pack->GetSize(name.c_str()), '\0');
  if (bytes.empty() || pack->Read(name.c_str(), &bytes[0], bytes.size()) != bytes.size()) {
    return "<no entry>";
  }
  return bytes;
}

std::string ListingLine(const Entry& e, const std::string& utf8Name) {
  char numbers[32];
  // Expected archive-ls line: the size right-aligned in ten columns, two spaces, the zlib CRC-32
  // of the bytes as eight zero-padded lowercase hex digits, two spaces, then the name. The 27-byte
  // Index.xml, for example, starts with eight spaces and then "27". The 22 characters and their
  // NUL fit in the 32-byte buffer.
  std::snprintf(numbers, sizeof numbers, "%10lu  %08lx  ", static_cast<unsigned long>(e.bytes.size()),
                crc32(0L, reinterpret_cast<const Bytef*>(e.bytes.data()),
                      static_cast<uInt>(e.bytes.size())));
  return numbers + utf8Name + "\n";
}

// Each test gets two packs with the same entries, one encrypted and one not, in a fresh folder.
class ArchiveVerbsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pack_ = dir_.File("GameList.skin");
    WritePack(pack_, kPassword, SampleEntries());
    plain_ = dir_.File("plain.skin");
    WritePack(plain_, nullptr, SampleEntries());
  }
  ToolRun Run(const std::vector<std::string>& arguments) { return RunTool(arguments, dir_.Path()); }

  TempDir dir_;
  std::string pack_;   // encrypted with kPassword
  std::string plain_;  // no password
};

TEST_F(ArchiveVerbsTest, ListShowsSizeCrcAndNameOfEachEntry) {
  const std::vector<Entry> entries = SampleEntries();
  // The third name is given as a u8 literal, so the listing must print names in UTF-8. Both packs
  // must list exactly the same, so the password changes nothing in the output.
  const std::string expected = ListingLine(entries[0], "Index.xml") +
                               ListingLine(entries[1], "Skins/GameList/TreeView.png") +
                               ListingLine(entries[2], u8"皮肤\\背景.png");
  const ToolRun encrypted = Run({"archive-ls", "GameList.skin", "--password", kPassword});
  EXPECT_EQ(0, encrypted.status) << encrypted.err;
  EXPECT_EQ(expected, encrypted.out);
  const ToolRun plain = Run({"archive-ls", "plain.skin"});
  EXPECT_EQ(0, plain.status) << plain.err;
  EXPECT_EQ(expected, plain.out);
}

TEST_F(ArchiveVerbsTest, CatWritesTheEntryBytesUnchanged) {
  for (const Entry& e : SampleEntries()) {
    SCOPED_TRACE(e.name);
    // Each entry must reach standard output byte for byte, including its CR, LF and 0x1A bytes.
    const ToolRun run = Run({"archive-cat", "GameList.skin", e.name, "--password", kPassword});
    EXPECT_EQ(0, run.status) << run.err;
    EXPECT_TRUE(run.out == e.bytes) << run.out.size() << " bytes";
  }
  // Names match in their normalised form, as in the engine.
  const ToolRun other = Run({"archive-cat", "plain.skin", "skins\\gamelist\\treeview.PNG"});
  EXPECT_EQ(0, other.status) << other.err;
  EXPECT_TRUE(other.out == SampleEntries()[1].bytes);
}

TEST_F(ArchiveVerbsTest, AddAppendsAnEntryWithThePacksPassword) {
  const std::string added = BinaryBytes(5000);
  dir_.Write("new.png", added);
  // Adds Skins/New.png to the encrypted pack with its password, then reads back both the new entry
  // and every old one through the engine.
  const ToolRun run = Run({"archive-add", "GameList.skin", "Skins/New.png", "new.png",
                           "--password", kPassword});
  ASSERT_EQ(0, run.status) << run.err;
  EXPECT_EQ("", run.out);
  EXPECT_EQ(added, ReadEntry(pack_, kPassword, "Skins/New.png"));
  for (const Entry& e : SampleEntries()) EXPECT_EQ(e.bytes, ReadEntry(pack_, kPassword, e.name));
  // Without the password the new entry does not read.
  EXPECT_NE(added, ReadEntry(pack_, nullptr, "Skins/New.png"));

  // In the plain pack the entry name can be the source file's own name, and no password is given.
  ASSERT_EQ(0, Run({"archive-add", "plain.skin", "new.png", "new.png"}).status);
  EXPECT_EQ(added, ReadEntry(plain_, nullptr, "new.png"));
}

TEST_F(ArchiveVerbsTest, FailuresExitWithStatusTwo) {
  dir_.Write("new.png", "png");
  dir_.Write("empty.png", "");
  // Text with no zip structure, for the "not a zip pack" case.
  dir_.Write("notzip.skin", "this is not a zip archive at all");
  struct Case {
    std::vector<std::string> arguments;
    std::string phrase;
  };
  // Wrong-password and encrypted cases name the first entry the verb reads: Index.xml for ls and
  // add, and the requested entry for cat. INDEX.XML collides with Index.xml because names match in
  // normalised form, as the cat test shows with a lower-case name.
  const Case cases[] = {
      {{"archive-ls", "missing.skin"}, "missing.skin: cannot open: no such file"},
      {{"archive-cat", "missing.skin", "Index.xml"}, "missing.skin: cannot open: no such file"},
      {{"archive-add", "missing.skin", "a.png", "new.png"}, "missing.skin: cannot open: no such file"},
      {{"archive-ls", "notzip.skin"}, "notzip.skin: not a zip pack"},
      {{"archive-ls", "GameList.skin", "--password", "wrong"}, "wrong password for Index.xml"},
      {{"archive-cat", "GameList.skin", "Skins/GameList/TreeView.png", "--password", "wrong"},
       "wrong password for Skins/GameList/TreeView.png"},
      {{"archive-add", "GameList.skin", "a.png", "new.png", "--password", "wrong"},
       "wrong password for Index.xml"},
      {{"archive-ls", "GameList.skin"}, "Index.xml is encrypted: give its password with --password"},
      {{"archive-cat", "GameList.skin", "Index.xml"}, "Index.xml is encrypted"},
      {{"archive-add", "GameList.skin", "a.png", "new.png"}, "Index.xml is encrypted"},
      {{"archive-cat", "plain.skin", "Index.xml", "--password", kPassword},
       "Index.xml is not encrypted: leave out --password"},
      {{"archive-cat", "GameList.skin", "Missing.xml", "--password", kPassword},
       "GameList.skin: no entry Missing.xml"},
      {{"archive-add", "GameList.skin", "INDEX.XML", "new.png", "--password", kPassword},
       "already has an entry Index.xml"},
      {{"archive-add", "GameList.skin", "a.png", "missing.png", "--password", kPassword},
       "missing.png: cannot open: no such file"},
      {{"archive-add", "GameList.skin", "a.png", "empty.png", "--password", kPassword},
       "empty.png: empty"},
      {{"archive-ls", "GameList.skin", "--password"}, "--password needs a value"},
  };
  // Snapshot of the encrypted pack, taken before any case runs, since several failing adds target
  // it.
  const std::string before = ReadFileBytes(pack_);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.phrase);
    ExpectFailure(Run(c.arguments), c.phrase);
  }
  EXPECT_EQ(before, ReadFileBytes(pack_)) << "failed adds leave the pack as it was";
}

}  // namespace

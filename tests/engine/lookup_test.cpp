/*
 * Exercises the engine's file lookup end to end: resolving names against the working directory,
 * loading loose files before entries of attached zip packs, attaching and detaching packs that
 * stay open or are opened per lookup, enumerating work files, and the EngineFile wrapper. Helpers
 * build packs with minizip and zlib, so each test controls compression, encryption and the exact
 * bytes of the archive. Every test checks both the returned data and the exact lines the engine
 * writes to a captured log. The fixture sets a fresh working directory per test, and its TearDown
 * clears packs, any open file search and the working directory, because all of them are global
 * engine state that would otherwise leak into the next test.
 */
#include <gtest/gtest.h>
#include <minizip/zip.h>
#include <windows.h>
#include <zlib.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "engine/engine_file.h"
#include "engine/file_lookup.h"
#include "engine/paths.h"
#include "log_capture.h"
#include "temp_dir.h"

namespace {

// Password for the usual test pack; tests pair it with "wrongpassword" to see what a failed
// decryption gives.
const char kPassword[] = "kimqziggdjrg";
// Name handed to EngineLogCapture, whose captured lines every test compares.
const char kLogName[] = "lookup_test";

// Zip method 0 means an entry kept without compression; minizip takes it where Z_DEFLATED would
// otherwise go.
constexpr int STORED = 0;

struct Entry {
  std::string name;
  std::string bytes;
};

// Writes a zip with minizip: method STORED or Z_DEFLATED, encrypted when a
// password is given.
void WriteZip(const std::string& path, const char* password, int method,
              const std::vector<Entry>& entries) {
  // APPEND_STATUS_CREATE starts a new archive, replacing an existing file, which is what lets a
  // test rewrite a pack under the same name.
  zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
  // An ASSERT inside a void helper returns only from the helper; the calling test is marked failed
  // but keeps running.
  ASSERT_NE(nullptr, zip) << path;
  for (const Entry& e : entries) {
    // The CRC is computed before writing because minizip needs it up front to build the
    // traditional encryption header of an encrypted entry.
    const uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(e.bytes.data()),
                            static_cast<uInt>(e.bytes.size()));
    zip_fileinfo info{};
    // Raw deflate stream with default level, memory level 8 and strategy; with a null password the
    // entry is written unencrypted.
    ASSERT_EQ(ZIP_OK, zipOpenNewFileInZip3(zip, e.name.c_str(), &info, nullptr, 0, nullptr, 0,
                                           nullptr, method, Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, 8,
                                           Z_DEFAULT_STRATEGY, password, crc));
    ASSERT_EQ(ZIP_OK, zipWriteInFileInZip(zip, e.bytes.data(), e.bytes.size()));
    ASSERT_EQ(ZIP_OK, zipCloseFileInZip(zip));
  }
  ASSERT_EQ(ZIP_OK, zipClose(zip, nullptr));
}

// The standard pack: deflated and encrypted with kPassword.
void WritePack(const std::string& path, const std::vector<Entry>& entries) {
  WriteZip(path, kPassword, Z_DEFLATED, entries);
}

// Upper-cases in place through the Windows ANSI call, the same form the engine uses for the pack
// keys its log messages quote; an empty string passes a length of zero.
std::string Upper(std::string text) {
  CharUpperBuffA(&text[0], static_cast<DWORD>(text.size()));
  return text;
}

// What a lookup gave: the bytes, or "<null>" for no buffer.
struct Loaded {
  std::string bytes;
  unsigned long size;
};

// Copies exactly size bytes and releases the buffer through FreeFileData. A null buffer leaves
// "<null>", so a failed lookup stays distinct from an empty file, which gives "".
Loaded Take(void* buffer, unsigned long size) {
  Loaded loaded{"<null>", size};
  if (buffer != nullptr) {
    loaded.bytes.assign(static_cast<const char*>(buffer), size);
    VRN::FreeFileData(buffer);
  }
  return loaded;
}

std::string Load(const char* name, int localOnly = 0) {
  // Seeded with 12345 so a lookup that fails without touching the count would be visible to tests
  // that check it.
  unsigned long size = 12345;
  void* buffer = VRN::LoadFile(name, &size, localOnly);
  return Take(buffer, size).bytes;
}

std::string LoadPacked(const char* name, const char* packPath = nullptr) {
  unsigned long size = 12345;
  void* buffer = VRN::LoadFromPacks(name, &size, packPath);
  return Take(buffer, size).bytes;
}

// Every test runs with the engine log open in the program's directory, the
// working directory in a fresh temporary folder, and no attached packs.
class LookupTest : public ::testing::Test {
 protected:
  // Runs after dir_ is constructed, so the temporary folder already exists when it becomes the
  // working directory.
  void SetUp() override { ASSERT_EQ(1, VRN::SetWorkDir(dir_.Path().c_str())); }

  void TearDown() override {
    VRN::DetachAllPacks();
    // Passing nullptr moves an open search on or closes it, so a search a test leaves open does
    // not carry into the next one.
    VRN::FindWorkFile(nullptr);
    VRN::SetWorkDir("");
  }

  // The path a pack of this name is kept under: absolute and upper-cased.
  std::string Key(const std::string& name) const { return Upper(dir_.File(name)); }

  // Declared before dir_, so the capture starts first and is destroyed last, after the temporary
  // folder.
  EngineLogCapture log_{kLogName};
  TempDir dir_;
};

using Lines = std::vector<std::string>;

// ---- ResolveWorkPath

TEST_F(LookupTest, ResolveWorkPath) {
  // Relative names get the working directory and a '\' in front; forward slashes always become
  // backslashes; ".." is kept as written; rooted and drive names get no prefix.
  struct Case {
    const char* name;
    std::string resolved;
  };
  const Case cases[] = {
      {"a.txt", dir_.Path() + "\\a.txt"},
      {"Skins/GameList/Index.xml", dir_.Path() + "\\Skins\\GameList\\Index.xml"},
      {"..\\up.txt", dir_.Path() + "\\..\\up.txt"},
      {"\\rooted\\a.txt", "\\rooted\\a.txt"},
      {"/rooted/a.txt", "\\rooted\\a.txt"},
      {"D:/drive/a.txt", "D:\\drive\\a.txt"},
      {"d:", "d:"},
      {"", dir_.Path() + "\\"},
  };
  for (const Case& c : cases) {
    char out[VRN::PATH_BUFFER_SIZE] = "";
    // On success the call returns the same buffer it filled.
    EXPECT_EQ(out, VRN::ResolveWorkPath(c.name, out, sizeof out)) << c.name;
    EXPECT_EQ(c.resolved, out) << c.name;
  }
}

TEST_F(LookupTest, ResolveWorkPathWithoutWorkingDirectoryStaysRelative) {
  // With no working directory only the slashes are turned; nothing is prepended.
  ASSERT_EQ(1, VRN::SetWorkDir(""));
  char out[VRN::PATH_BUFFER_SIZE] = "";
  EXPECT_STREQ("Skins\\a.png", VRN::ResolveWorkPath("Skins/a.png", out, sizeof out));
}

TEST_F(LookupTest, ResolveWorkPathRefusesWhatDoesNotFit) {
  char out[16] = "untouched";
  // Null name, null buffer and zero size all fail before anything is written.
  EXPECT_EQ(nullptr, VRN::ResolveWorkPath(nullptr, out, sizeof out));
  EXPECT_EQ(nullptr, VRN::ResolveWorkPath("a", nullptr, 16));
  EXPECT_EQ(nullptr, VRN::ResolveWorkPath("a", out, 0));
  // A rooted name gets no prefix, so only its own length counts: 16 characters plus the terminator
  // need 17 bytes, one more than out has.
  EXPECT_EQ(nullptr, VRN::ResolveWorkPath("\\0123456789abcde", out, sizeof out));  // 16 characters
  // A refused call leaves the buffer as it was.
  EXPECT_STREQ("untouched", out);
  EXPECT_EQ(out, VRN::ResolveWorkPath("\\0123456789abcd", out, sizeof out));  // 15 fit
  EXPECT_STREQ("\\0123456789abcd", out);
}

// ---- LoadFile on local disk

TEST_F(LookupTest, LooseFileComesBeforePackEntry) {
  // Upper-case path on disk, lower-case name in the lookup: the disk search ignores case as the
  // file system does.
  dir_.Write("Skins\\a.png", "loose");
  WritePack(dir_.File("first.zip"), {{"Skins/a.png", "packed"}, {"b.png", "only packed"}});
  ASSERT_EQ(1, VRN::AttachPack("first.zip", kPassword));
  EXPECT_EQ("loose", Load("skins/a.png"));
  EXPECT_EQ("only packed", Load("b.png"));
  // LoadFromPacks skips the disk, so the pack's own copy comes back.
  EXPECT_EQ("packed", LoadPacked("skins/a.png"));
  EXPECT_EQ(Lines{}, log_.Lines());
}

TEST_F(LookupTest, EmptyFileIsABufferOfSizeZero) {
  dir_.Write("empty.txt", "");
  WriteZip(dir_.File("pack.zip"), kPassword, Z_DEFLATED, {{"hollow.txt", ""}});
  ASSERT_EQ(1, VRN::AttachPack("pack.zip", kPassword));
  // Both the loose empty file and the empty pack entry give a real buffer with size 0, so null is
  // kept for failure only.
  for (const char* name : {"empty.txt", "hollow.txt"}) {
    unsigned long size = 12345;
    void* buffer = VRN::LoadFile(name, &size);
    EXPECT_NE(nullptr, buffer) << name;
    EXPECT_EQ(0u, size) << name;
    VRN::FreeFileData(buffer);
  }
  EXPECT_EQ(Lines{}, log_.Lines());
}

TEST_F(LookupTest, LoadedBufferHoldsTheWholeFile) {
  // 70000 bytes is more than 64 KiB, and i * 7 cut to a byte varies the content; index 37 gives
  // 259, stored as 3.
  std::string bytes(70000, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
  dir_.Write("data.bin", bytes);
  unsigned long size = 0;
  // An absolute name is loaded as given, without the working directory.
  void* whole = VRN::LoadFile(dir_.File("data.bin").c_str(), &size);
  const Loaded loaded = Take(whole, size);
  EXPECT_EQ(bytes.size(), loaded.size);
  EXPECT_TRUE(bytes == loaded.bytes);
  void* buffer = VRN::LoadFile("data.bin");  // outSize may be left out
  EXPECT_NE(nullptr, buffer);
  VRN::FreeFileData(buffer);
}

TEST_F(LookupTest, MissingOrEmptyNameGivesNothingSilently) {
  // Both the null name and the empty name return null, reset the size to 0 and log nothing, for
  // disk and pack lookups alike.
  for (const char* name : {static_cast<const char*>(nullptr), ""}) {
    unsigned long size = 12345;
    EXPECT_EQ(nullptr, VRN::LoadFile(name, &size));
    EXPECT_EQ(0u, size);
    EXPECT_EQ(nullptr, VRN::LoadFile(name, nullptr, 1));
    EXPECT_EQ(nullptr, VRN::LoadFromPacks(name, &size, "pack.zip"));
    EXPECT_EQ(nullptr, VRN::LoadFromPacks(name));
  }
  EXPECT_EQ(Lines{}, log_.Lines());
}

// Three absolute spellings: drive-qualified, rooted with '\' and rooted with '/'.
TEST_F(LookupTest, AbsoluteNamesAreNeverSearchedInPacks) {
  const std::string drive = dir_.Path().substr(0, 2);
  const std::vector<std::string> names = {drive + "\\nowhere\\a.txt", "\\nowhere\\a.txt",
                                          "/nowhere/a.txt"};
  std::vector<Entry> entries;
  for (const std::string& name : names) entries.push_back({name, "packed"});
  WritePack(dir_.File("pack.zip"), entries);
  ASSERT_EQ(1, VRN::AttachPack("pack.zip", kPassword));
  for (const std::string& name : names) {
    // The pack search itself matches these names literally; the refusal comes from LoadFile.
    EXPECT_EQ("packed", LoadPacked(name.c_str())) << name;  // the pack does hold it
    EXPECT_EQ("<null>", Load(name.c_str())) << name;
    // The name is quoted as given, not upper-cased, unlike the messages for pack lookups.
    EXPECT_EQ(Lines{"Can't load '" + name + "' from local disk."}, log_.Lines()) << name;
    // Clears the captured lines so each spelling is checked against its own single message.
    log_.Restart();
  }
}

// localOnly set to 1 stops at the disk: a name only the pack holds is reported as not found there,
// with no pack message.
TEST_F(LookupTest, LocalOnlyDoesNotSearchPacks) {
  WritePack(dir_.File("pack.zip"), {{"a.txt", "packed"}});
  ASSERT_EQ(1, VRN::AttachPack("pack.zip", kPassword));
  dir_.Write("here.txt", "loose");
  EXPECT_EQ("loose", Load("here.txt", 1));
  EXPECT_EQ("<null>", Load("a.txt", 1));
  EXPECT_EQ(Lines{"Can't find 'a.txt' from local disk."}, log_.Lines());
}

// A file that opens but cannot be delivered whole is not looked for in
// packs. Only the low 32 bits of a size fit the caller's count: a file of
// 4 GiB and more is refused rather than delivered cut.
TEST_F(LookupTest, FileOfFourGibibytesIsRefused) {
  // 0x100000005 is 4 GiB plus 5 bytes; cut to 32 bits the size would read as 5, a count that looks
  // valid.
  HANDLE file = CreateFileA(dir_.File("huge.bin").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, file);
  LARGE_INTEGER size;
  size.QuadPart = 0x100000005LL;  // sparse: nothing is written
  const bool sized = SetFilePointerEx(file, size, nullptr, FILE_BEGIN) && SetEndOfFile(file);
  CloseHandle(file);
  ASSERT_TRUE(sized);
  WritePack(dir_.File("pack.zip"), {{"huge.bin", "packed"}});
  ASSERT_EQ(1, VRN::AttachPack("pack.zip", kPassword));
  EXPECT_EQ("<null>", Load("huge.bin"));
  EXPECT_EQ(Lines{"Can't load 'huge.bin' from local disk."}, log_.Lines());
}

// ---- LoadFromPacks

TEST_F(LookupTest, PackNamesMatchWithoutCaseAndSlashDirection) {
  // One name uses '\', one '/', and one has non-ASCII characters, to show the matching rules on
  // each.
  WritePack(dir_.File("pack.zip"),
            {{"Skins\\A.png", "a"}, {"data/Sub/b.TXT", "b"}, {"皮肤/背景.png", "c"}});
  ASSERT_EQ(1, VRN::AttachPack("pack.zip", kPassword));
  struct Case {
    const char* name;
    const char* bytes;
  };
  // The last row of misses holds a directory prefix alone, a name with a trailing space, and a
  // bare file name without its directory; none of them matches.
  const Case cases[] = {
      {"skins/a.png", "a"},      {"SKINS\\A.PNG", "a"},       {"Skins/A.png", "a"},
      {"data\\sub\\b.txt", "b"}, {"DATA/SUB/B.TXT", "b"},     {"皮肤\\背景.PNG", "c"},
      {"Skins", "<null>"},       {"Skins\\A.png ", "<null>"}, {"A.png", "<null>"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.bytes, Load(c.name)) << c.name;
  // Only the three misses are logged, each in the normalised form: upper case with backslashes,
  // trailing space kept.
  EXPECT_EQ(
      (Lines{"Can't find 'SKINS' from all packs.", "Can't find 'SKINS\\A.PNG ' from all packs.",
             "Can't find 'A.PNG' from all packs."}),
      log_.Lines());
}

TEST_F(LookupTest, NameInNoPackIsReportedWithItsNormalisedForm) {
  unsigned long size = 12345;
  // With no pack attached the miss is still reported as "from all packs", and the size is reset to
  // 0.
  EXPECT_EQ(nullptr, VRN::LoadFile("skins/missing.png", &size));
  EXPECT_EQ(0u, size);
  WritePack(dir_.File("pack.zip"), {{"a.txt", "a"}});
  ASSERT_EQ(1, VRN::AttachPack("pack.zip", kPassword));
  EXPECT_EQ("<null>", LoadPacked("skins/missing.png"));
  EXPECT_EQ((Lines{"Can't find 'SKINS\\MISSING.PNG' from all packs.",
                   "Can't find 'SKINS\\MISSING.PNG' from all packs."}),
            log_.Lines());
}

// The third argument 1 attaches second.zip to be opened per lookup; it is still searched after
// first.zip.
TEST_F(LookupTest, PacksAreSearchedInAttachOrder) {
  WritePack(dir_.File("first.zip"), {{"both.txt", "first"}});
  WritePack(dir_.File("second.zip"), {{"both.txt", "second"}, {"late.txt", "late"}});
  ASSERT_EQ(1, VRN::AttachPack("first.zip", kPassword));
  ASSERT_EQ(1, VRN::AttachPack("second.zip", kPassword, 1));
  EXPECT_EQ("first", Load("both.txt"));
  EXPECT_EQ("late", Load("late.txt"));
  EXPECT_EQ(Lines{}, log_.Lines());
}

// The first pack that holds a name decides, even when it cannot deliver it.
// A stored entry read with a wrong password decrypts into scrambled bytes;
// its CRC-32 shows that, and nothing is delivered.
TEST_F(LookupTest, WrongPasswordInTheFirstPackEndsTheSearch) {
  for (const int method : {Z_DEFLATED, STORED}) {
    // Labels any failure with the method so the deflated and stored rounds can be told apart.
    SCOPED_TRACE(method);
    WriteZip(dir_.File("first.zip"), kPassword, method, {{"Index.xml", "<resources/>"}});
    WriteZip(dir_.File("second.zip"), kPassword, method, {{"Index.xml", "<resources/>"}});
    ASSERT_EQ(1, VRN::AttachPack("first.zip", "wrongpassword"));
    ASSERT_EQ(1, VRN::AttachPack("second.zip", kPassword));
    // Limited to second.zip, the same entry comes out whole, so the data itself is good.
    EXPECT_EQ("<resources/>", LoadPacked("Index.xml", "second.zip"));
    // The lookup stops at first.zip and never reaches second.zip, which would have delivered it.
    EXPECT_EQ("<null>", Load("Index.xml"));
    EXPECT_EQ(Lines{"Can't load 'INDEX.XML' from packs '" + Key("first.zip") + "'."}, log_.Lines());
    // Closes both packs so the next round can rewrite the files and attach the same names again,
    // since a second attach of one path fails.
    VRN::DetachAllPacks();
    log_.Restart();
  }
}

// An entry whose directory claims more bytes than the pack holds: either
// the buffer cannot be had or the read comes up short.
TEST_F(LookupTest, EntryThatCannotBeReadWholeGivesNothing) {
  const std::string path = dir_.File("pack.zip");
  WriteZip(path, nullptr, STORED, {{"big.bin", "abc"}});
  std::string zip = ReadFileBytes(path);
  // 0x7FFFFFF0 is 2147483632 bytes against the 3 the entry really holds.
  const unsigned long claimed = 0x7FFFFFF0;
  // Offset 22 in a local file header and 24 in a central directory record hold the uncompressed
  // size, so both copies claim the same size; memcpy writes it little-endian as on Windows.
  for (const auto& header : {std::make_pair(std::string("PK\x03\x04", 4), 22),
                             std::make_pair(std::string("PK\x01\x02", 4), 24)}) {
    const size_t at = zip.find(header.first);
    ASSERT_NE(std::string::npos, at);
    std::memcpy(&zip[at + header.second], &claimed, 4);
  }
  dir_.Write("pack.zip", zip);
  // The pack was written without a password, so none is given.
  ASSERT_EQ(1, VRN::AttachPack("pack.zip"));
  EXPECT_EQ("<null>", Load("big.bin"));
  EXPECT_EQ(Lines{"Can't load 'BIG.BIN' from packs '" + Key("pack.zip") + "'."}, log_.Lines());
}

// Found by the fuzzer: a directory entry whose extra field is said to run
// 65535 bytes, past the end of the pack. Each look at it made minizip read
// the missing field a few bytes at a time from the file, seconds per
// lookup; the pack is now read through a buffer. The entry before it is
// found, it and the entries after it are not.
TEST_F(LookupTest, ExtraFieldRunningPastTheEndEndsTheEntries) {
  const std::string path = dir_.File("pack.zip");
  WritePack(path, {{"a.txt", "alpha"}, {"b.txt", "bravo"}, {"c.txt", "charlie"}});
  std::string zip = ReadFileBytes(path);
  const std::string central("PK\x01\x02", 4);
  size_t record = zip.find(central);
  // A central directory record has 46 fixed bytes before its file name, so the name sits at record
  // + 46; the loop walks records until it finds "b.txt".
  while (record != std::string::npos && zip.compare(record + 46, 5, "b.txt") != 0) {
    record = zip.find(central, record + 4);
  }
  ASSERT_NE(std::string::npos, record);
  // Offset 30 of the record is the extra field length; 0xFFFF is 65535.
  zip[record + 30] = '\xFF';  // extra field length, 16 bits
  zip[record + 31] = '\xFF';
  dir_.Write("pack.zip", zip);
  // Both modes read the directory the same way: the damaged record ends it for the open pack and
  // for the one opened per lookup.
  for (const int onDemand : {0, 1}) {
    SCOPED_TRACE(onDemand);
    ASSERT_EQ(1, VRN::AttachPack("pack.zip", kPassword, onDemand));
    EXPECT_EQ("alpha", LoadPacked("a.txt"));
    EXPECT_EQ("<null>", LoadPacked("b.txt"));
    EXPECT_EQ("<null>", LoadPacked("c.txt"));
    VRN::DetachAllPacks();
  }
}

TEST_F(LookupTest, PackPathLimitsTheSearchToThatPack) {
  WritePack(dir_.File("first.zip"), {{"both.txt", "first"}, {"one.txt", "one"}});
  WritePack(dir_.File("second.zip"), {{"both.txt", "second"}, {"two.txt", "two"}});
  ASSERT_EQ(1, VRN::AttachPack("first.zip", kPassword));
  ASSERT_EQ(1, VRN::AttachPack("second.zip", kPassword));
  // The pack path matches without case and, as the next line shows, in its absolute form too.
  EXPECT_EQ("second", LoadPacked("both.txt", "SECOND.zip"));
  EXPECT_EQ("second", LoadPacked("both.txt", dir_.File("second.zip").c_str()));
  // An empty pack path means no limit: the first pack in attach order answers.
  EXPECT_EQ("first", LoadPacked("both.txt", ""));
  EXPECT_EQ("<null>", LoadPacked("two.txt", "first.zip"));
  EXPECT_EQ("<null>", LoadPacked("one.txt", "other.zip"));
  // A pack that was never attached is still quoted by its key, the resolved absolute, upper-cased
  // path.
  EXPECT_EQ((Lines{"Can't find 'TWO.TXT' from packs '" + Key("first.zip") + "'.",
                   "Can't find 'ONE.TXT' from packs '" + Key("other.zip") + "'."}),
            log_.Lines());
}

// The index sends repeated lookups straight to their entry; whatever order
// names come in, each gives its own bytes, in an open pack and in one
// opened per lookup.
TEST_F(LookupTest, IndexedLookupsFindTheirOwnEntries) {
  std::vector<Entry> entries;
  for (int i = 0; i < 50; ++i) {
    entries.push_back({"dir/entry" + std::to_string(i) + ".txt", "bytes of " + std::to_string(i)});
  }
  WritePack(dir_.File("pack.zip"), entries);
  for (const int onDemand : {0, 1}) {
    SCOPED_TRACE(onDemand);
    ASSERT_EQ(1, VRN::AttachPack("pack.zip", kPassword, onDemand));
    // Jumps to the end, the start, the middle, repeats and neighbours, so a lookup served from the
    // index cannot hand back the entry of an earlier lookup.
    for (const int i : {49, 0, 25, 49, 24, 0, 26, 1}) {
      EXPECT_EQ(entries[i].bytes, Load(entries[i].name.c_str())) << i;
    }
    EXPECT_EQ("<null>", Load("dir/entry50.txt"));
    // The same normalisation applies on indexed lookups: case and separator differences still
    // reach entry 7.
    EXPECT_EQ("bytes of 7", Load("DIR\\ENTRY7.TXT"));
    // The second argument 1 removes the entry from the list, so the next round can attach the same
    // path afresh.
    ASSERT_EQ(1, VRN::DetachPack("pack.zip", 1));
  }
  // One miss per round, two rounds: two identical lines.
  EXPECT_EQ(Lines(2, "Can't find 'DIR\\ENTRY50.TXT' from all packs."), log_.Lines());
}

// A pack attached with a password still gives the entries stored without
// one: a pack built without a password, and one that mixes both kinds.
TEST_F(LookupTest, PasswordIsUsedOnlyForEncryptedEntries) {
  for (const int method : {Z_DEFLATED, STORED}) {
    SCOPED_TRACE(method);
    WriteZip(dir_.File("plain.zip"), nullptr, method, {{"plain.txt", "no password"}});
    // Attaching with a password still reads an archive that has none.
    ASSERT_EQ(1, VRN::AttachPack("plain.zip", kPassword));
    EXPECT_EQ("no password", Load("plain.txt"));
    ASSERT_EQ(1, VRN::DetachPack("plain.zip", 1));
  }
  WriteZip(dir_.File("mixed.zip"), nullptr, STORED, {{"plain.txt", "no password"}});
  // APPEND_STATUS_ADDINZIP adds to the existing archive, so mixed.zip holds an unencrypted stored
  // entry followed by an encrypted deflated one.
  zipFile zip = zipOpen(dir_.File("mixed.zip").c_str(), APPEND_STATUS_ADDINZIP);
  ASSERT_NE(nullptr, zip);
  const std::string secret = "encrypted";
  zip_fileinfo info{};
  ASSERT_EQ(ZIP_OK, zipOpenNewFileInZip3(zip, "secret.txt", &info, nullptr, 0, nullptr, 0, nullptr,
                                         Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, 8,
                                         Z_DEFAULT_STRATEGY, kPassword,
                                         crc32(0L, reinterpret_cast<const Bytef*>(secret.data()),
                                               static_cast<uInt>(secret.size()))));
  ASSERT_EQ(ZIP_OK, zipWriteInFileInZip(zip, secret.data(), static_cast<unsigned>(secret.size())));
  ASSERT_EQ(ZIP_OK, zipCloseFileInZip(zip));
  ASSERT_EQ(ZIP_OK, zipClose(zip, nullptr));
  ASSERT_EQ(1, VRN::AttachPack("mixed.zip", kPassword, 1));
  EXPECT_EQ("encrypted", Load("secret.txt"));
  EXPECT_EQ("no password", Load("plain.txt"));
  EXPECT_EQ(Lines{}, log_.Lines());
}

// A pack opened per lookup may be replaced on disk between lookups. Stored
// entries of one size under names of one length put the replaced pack's
// directory where the old one was, its entries at the old positions in
// another order: an indexed lookup lands on another name and must still
// find its entry, wherever it now lies.
TEST_F(LookupTest, PackReplacedOnDiskIsIndexedAfresh) {
  // Names of 7 characters and contents of 5 bytes keep every record the same size, so the rewrite
  // below puts the directory at the same offsets.
  WriteZip(dir_.File("pack.zip"), nullptr, STORED, {{"one.txt", "old 1"}, {"two.txt", "old 2"}});
  ASSERT_EQ(1, VRN::AttachPack("pack.zip", nullptr, 1));
  EXPECT_EQ("old 2", Load("two.txt"));
  EXPECT_EQ("old 1", Load("one.txt"));
  // Possible while attached only because a per-lookup pack is closed between lookups.
  WriteZip(dir_.File("pack.zip"), nullptr, STORED, {{"two.txt", "new 2"}, {"one.txt", "new 1"}});
  EXPECT_EQ("new 2", Load("two.txt"));
  EXPECT_EQ("new 1", Load("one.txt"));
  // Smaller than before: the old positions lie past its directory.
  WriteZip(dir_.File("pack.zip"), nullptr, STORED, {{"six.txt", "last six"}});
  EXPECT_EQ("last six", Load("six.txt"));
  // one.txt is gone from the smaller pack and reported once as not found.
  EXPECT_EQ("<null>", Load("one.txt"));
  EXPECT_EQ(Lines{"Can't find 'ONE.TXT' from all packs."}, log_.Lines());
}

// ---- AttachPack and DetachPack

TEST_F(LookupTest, AttachingTwiceFailsAndKeepsTheFirstEntry) {
  WritePack(dir_.File("pack.zip"), {{"a.txt", "a"}});
  ASSERT_EQ(1, VRN::AttachPack("pack.zip", kPassword));
  const std::string absolute = dir_.File("pack.zip");
  // Relative, upper-cased, absolute and upper-cased absolute spellings all resolve to the same
  // key.
  for (const std::string& spelling :
       {std::string("pack.zip"), std::string("PACK.ZIP"), absolute, Upper(absolute)}) {
    // A second attach fails whatever the password or mode, and the first entry's settings stay in
    // force.
    EXPECT_EQ(0, VRN::AttachPack(spelling.c_str(), "wrongpassword")) << spelling;
    EXPECT_EQ(0, VRN::AttachPack(spelling.c_str(), kPassword, 1)) << spelling;
  }
  EXPECT_EQ("a", Load("a.txt"));  // still read with the first password
  // One entry only: once it is removed, nothing holds the name.
  EXPECT_EQ(1, VRN::DetachPack("pack.zip", 1));
  EXPECT_EQ(0, VRN::DetachPack("pack.zip", 1));
  EXPECT_EQ("<null>", Load("a.txt"));
  EXPECT_EQ(Lines{"Can't find 'A.TXT' from all packs."}, log_.Lines());
}

TEST_F(LookupTest, AttachFailsSilently) {
  dir_.Write("not a zip.zip", "plain text, no archive");
  WritePack(dir_.File("pack.zip"), {{"a.txt", "a"}});
  struct Case {
    const char* what;
    const char* path;
    std::string password;
  };
  // Each bad path, and a password of 256 characters, makes AttachPack return 0 without any log
  // line.
  const Case cases[] = {
      {"no path", nullptr, kPassword},
      {"empty path", "", kPassword},
      {"missing file", "missing.zip", kPassword},
      {"not a zip archive", "not a zip.zip", kPassword},
      {"directory", ".", kPassword},
      {"password of 256 characters", "pack.zip", std::string(256, 'p')},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(0, VRN::AttachPack(c.path, c.password.c_str())) << c.what;
  }
  EXPECT_EQ("<null>", LoadPacked("a.txt"));
  // The only line comes from the lookup, which shows no pack was attached by any of the cases.
  EXPECT_EQ(Lines{"Can't find 'A.TXT' from all packs."}, log_.Lines());
}

TEST_F(LookupTest, PackPathMustFitAnEntry) {
  // The working directory, a '\' and the name make 255 or 256 characters.
  const std::string folder = dir_.MakeDir(std::string(200 - dir_.Path().size(), 'd'));
  ASSERT_EQ(1, VRN::SetWorkDir(folder.c_str()));
  // The 'f' run is 255 minus the folder, the '\' and ".zip", so that pack's full path is exactly
  // 255 characters and the 'g' variant is 256.
  const std::string fits(255 - folder.size() - 1 - 4, 'f');
  const std::string longer = fits + "g";
  WritePack(folder + "\\" + fits + ".zip", {{"a.txt", "a"}});
  WritePack(folder + "\\" + longer + ".zip", {{"b.txt", "b"}});
  EXPECT_EQ(1, VRN::AttachPack((fits + ".zip").c_str(), kPassword));
  // The 256-character path is refused; the pack itself is a valid archive.
  EXPECT_EQ(0, VRN::AttachPack((longer + ".zip").c_str(), kPassword));
  EXPECT_EQ("a", Load("a.txt"));
}

TEST_F(LookupTest, DetachedPackIsOpenedPerLookup) {
  WritePack(dir_.File("pack.zip"), {{"a.txt", "a"}, {"b.txt", "b"}});
  ASSERT_EQ(1, VRN::AttachPack("pack.zip", kPassword));
  EXPECT_EQ("a", Load("a.txt"));
  // An open pack cannot be deleted.
  EXPECT_FALSE(DeleteFileA(dir_.File("pack.zip").c_str()));
  // Without the second argument the pack stays in the list but its file is closed; later lookups
  // open it each time.
  EXPECT_EQ(1, VRN::DetachPack("pack.zip"));
  EXPECT_EQ("a", Load("a.txt"));
  EXPECT_EQ("b", Load("B.TXT"));
  EXPECT_EQ("b", LoadPacked("b.txt", "pack.zip"));
  // Closed again after each lookup; once the file is gone the pack gives nothing.
  EXPECT_TRUE(DeleteFileA(dir_.File("pack.zip").c_str()));
  EXPECT_EQ("<null>", Load("a.txt"));
  // Detaching again without remove still finds the entry in the list.
  EXPECT_EQ(1, VRN::DetachPack(dir_.File("pack.zip").c_str()));
  EXPECT_EQ(Lines{"Can't find 'A.TXT' from all packs."}, log_.Lines());
}

TEST_F(LookupTest, DetachFailsForAPackNotAttached) {
  WritePack(dir_.File("pack.zip"), {{"a.txt", "a"}});
  ASSERT_EQ(1, VRN::AttachPack("pack.zip", kPassword));
  // Null, empty, a pack never attached and the attached name without its extension all fail, in
  // both detach modes.
  for (const char* path : {static_cast<const char*>(nullptr), "", "other.zip", "pack"}) {
    EXPECT_EQ(0, VRN::DetachPack(path, 0)) << (path ? path : "null");
    EXPECT_EQ(0, VRN::DetachPack(path, 1)) << (path ? path : "null");
  }
  // The failed detaches left the attached pack working.
  EXPECT_EQ("a", Load("a.txt"));
  EXPECT_EQ(Lines{}, log_.Lines());
}

TEST_F(LookupTest, DetachAllPacksEmptiesTheList) {
  WritePack(dir_.File("first.zip"), {{"a.txt", "a"}});
  WritePack(dir_.File("second.zip"), {{"b.txt", "b"}});
  ASSERT_EQ(1, VRN::AttachPack("first.zip", kPassword));
  ASSERT_EQ(1, VRN::AttachPack("second.zip", kPassword, 1));
  // Returns 1 and empties the list, closing packs held open.
  EXPECT_EQ(1, VRN::DetachAllPacks());
  EXPECT_EQ("<null>", Load("a.txt"));
  // The pack attached per lookup is gone from the list as well.
  EXPECT_EQ(0, VRN::DetachPack("second.zip"));
  EXPECT_TRUE(DeleteFileA(dir_.File("first.zip").c_str()));  // closed
  // Allowed again because the list no longer holds the path.
  EXPECT_EQ(1, VRN::AttachPack("second.zip", kPassword));    // a new entry
  EXPECT_EQ("b", Load("b.txt"));
  EXPECT_EQ(1, VRN::DetachAllPacks());
  EXPECT_EQ(Lines{"Can't find 'A.TXT' from all packs."}, log_.Lines());
}

// ---- FindWorkFile

TEST_F(LookupTest, FindWorkFileListsFilesOnly) {
  dir_.Write("Skins\\a.xml", "a");
  dir_.Write("Skins\\b.xml", "b");
  dir_.Write("Skins\\c.png", "c");
  // A directory that matches the pattern, to show only files are returned.
  dir_.MakeDir("Skins\\folder.xml");
  std::set<std::string> found;
  for (const char* name = VRN::FindWorkFile("Skins/*.xml"); name != nullptr;
       name = VRN::FindWorkFile(nullptr)) {
    // Names come back without their directory; insert fails on a duplicate, which would show the
    // search repeating a name.
    EXPECT_TRUE(found.insert(name).second) << name;
  }
  EXPECT_EQ((std::set<std::string>{"a.xml", "b.xml"}), found);
  EXPECT_EQ(nullptr, VRN::FindWorkFile(nullptr));  // the search is closed
}

TEST_F(LookupTest, FindWorkFileStartsOverWithANewPattern) {
  dir_.Write("a.xml", "a");
  dir_.Write("b.xml", "b");
  dir_.Write("c.png", "c");
  ASSERT_NE(nullptr, VRN::FindWorkFile("*.xml"));
  // A new pattern drops the open .xml search; an absolute pattern works as well.
  EXPECT_STREQ("c.png", VRN::FindWorkFile(dir_.File("*.png").c_str()));
  EXPECT_EQ(nullptr, VRN::FindWorkFile(nullptr));  // the .xml search is over
  EXPECT_EQ(nullptr, VRN::FindWorkFile("*.bmp"));
  dir_.MakeDir("only");
  // Only a directory matches "on*", and directories are skipped, so the search is empty.
  EXPECT_EQ(nullptr, VRN::FindWorkFile("on*"));
  EXPECT_EQ(nullptr, VRN::FindWorkFile(nullptr));
}

// ---- EngineFile

using VRN::ENGINE_FILE_CREATE;
using VRN::ENGINE_FILE_NO_BUFFERING;
using VRN::ENGINE_FILE_NO_INHERIT;
using VRN::ENGINE_FILE_NO_TRUNCATE;
using VRN::ENGINE_FILE_RANDOM_ACCESS;
using VRN::ENGINE_FILE_READ;
using VRN::ENGINE_FILE_READ_WRITE;
using VRN::ENGINE_FILE_SEQUENTIAL_SCAN;
using VRN::ENGINE_FILE_SHARE_NONE;
using VRN::ENGINE_FILE_SHARE_READ;
using VRN::ENGINE_FILE_SHARE_READ_WRITE;
using VRN::ENGINE_FILE_SHARE_WRITE;
using VRN::ENGINE_FILE_TEXT;
using VRN::ENGINE_FILE_WRITE;
using VRN::ENGINE_FILE_WRITE_THROUGH;

// Whether another handle may open the file with this access while ours is open.
bool OthersMayOpen(const std::string& path, DWORD access) {
  // Requests full sharing itself, so the only thing that can refuse is the share mode our open
  // handle set.
  HANDLE other = CreateFileA(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, 0, nullptr);
  if (other == INVALID_HANDLE_VALUE) return false;
  CloseHandle(other);
  return true;
}

// True only when the call succeeds and the handle carries HANDLE_FLAG_INHERIT.
bool Inherited(HANDLE handle) {
  DWORD flags = 0;
  return GetHandleInformation(handle, &flags) && (flags & HANDLE_FLAG_INHERIT);
}

// One row of the flag table: what an open with these flags does.
struct FlagCase {
  const char* what;
  unsigned flags;
  bool exists;  // the file holds "old" before the open
  bool opens;
  // When it opens:
  bool reads;
  bool writes;
  bool othersRead;
  bool othersWrite;
  bool inherited;
  const char* content;  // what the file holds after the open
};

// A refused open: every result false and no content; exists defaults to true, so the test also
// proves the file survives.
FlagCase Refused(const char* what, unsigned flags, bool exists = true) {
  return {what, flags, exists, false, false, false, false, false, false, ""};
}

// Read and write access, no sharing, inherited, the file kept.
FlagCase Opens(const char* what, unsigned flags) {
  return {what, flags, true, true, true, true, false, false, true, "old"};
}

TEST_F(LookupTest, EngineFileFlags) {
  // Short names keep the table rows on one line each.
  const unsigned RW = ENGINE_FILE_READ_WRITE;
  const unsigned CREATE = ENGINE_FILE_CREATE;
  // The rows include the access value 3, share values 0x50 to 0x70, text mode, and both access
  // hints together, all of which must be refused.
  const FlagCase cases[] = {
      {"read", ENGINE_FILE_READ, true, true, true, false, false, false, true, "old"},
      {"write", ENGINE_FILE_WRITE, true, true, false, true, false, false, true, "old"},
      Opens("read and write", RW),
      Refused("access 3", 3),
      Opens("no sharing", RW | ENGINE_FILE_SHARE_NONE),
      {"others read", RW | ENGINE_FILE_SHARE_READ, true, true, true, true, true, false, true,
       "old"},
      {"others write", RW | ENGINE_FILE_SHARE_WRITE, true, true, true, true, false, true, true,
       "old"},
      {"others read and write", RW | ENGINE_FILE_SHARE_READ_WRITE, true, true, true, true, true,
       true, true, "old"},
      Refused("share 0x50", RW | 0x50),
      Refused("share 0x60", RW | 0x60),
      Refused("share 0x70", RW | 0x70),
      {"not inherited", RW | ENGINE_FILE_NO_INHERIT, true, true, true, true, false, false, false,
       "old"},
      Refused("missing without create", RW, false),
      {"create truncates", RW | CREATE, true, true, true, true, false, false, true, ""},
      {"create makes", RW | CREATE, false, true, true, true, false, false, true, ""},
      Opens("create without truncation keeps", RW | CREATE | ENGINE_FILE_NO_TRUNCATE),
      {"create without truncation makes", RW | CREATE | ENGINE_FILE_NO_TRUNCATE, false, true, true,
       true, false, false, true, ""},
      Refused("no truncation alone needs the file", RW | ENGINE_FILE_NO_TRUNCATE, false),
      Refused("text mode", RW | ENGINE_FILE_TEXT),
      Refused("text mode with create", RW | CREATE | ENGINE_FILE_TEXT, false),
      Opens("write-through", RW | ENGINE_FILE_WRITE_THROUGH),
      Opens("random access", RW | ENGINE_FILE_RANDOM_ACCESS),
      Opens("sequential scan", RW | ENGINE_FILE_SEQUENTIAL_SCAN),
      Refused("random and sequential",
              RW | ENGINE_FILE_RANDOM_ACCESS | ENGINE_FILE_SEQUENTIAL_SCAN),
  };
  for (const FlagCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir_.File("file.dat");
    // Deleted first so each row starts from its own exists setting; a missing file makes this call
    // fail harmlessly.
    DeleteFileA(path.c_str());
    if (c.exists) dir_.Write("file.dat", "old");

    VRN::EngineFilePtr file(VRN::OpenEngineFile(path.c_str(), c.flags));
    // ASSERT ends the whole table on the first row that opens when it should not, or the reverse.
    ASSERT_EQ(c.opens, file != nullptr);
    if (!file) {
      // A refused open must neither create nor remove the file.
      EXPECT_EQ(c.exists, GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES);
      continue;
    }
    EXPECT_EQ(c.othersRead, OthersMayOpen(path, GENERIC_READ));
    EXPECT_EQ(c.othersWrite, OthersMayOpen(path, GENERIC_WRITE));
    EXPECT_EQ(c.inherited, Inherited(file->Handle()));
    char got[8] = "";
    // got is 8 bytes and the file holds at most "old"; a handle without read access reads 0 bytes
    // and leaves got empty.
    EXPECT_EQ(c.reads ? std::strlen(c.content) : 0u, file->Read(got, sizeof got));
    EXPECT_STREQ(c.reads ? c.content : "", got);
    // Seeking to the end makes the write append, so "read and write" ends as "oldnew" and "create
    // truncates" as "new".
    file->Seek(0, VRN::ENGINE_SEEK_END);
    EXPECT_EQ(c.writes ? 3u : 0u, file->Write("new", 3));
    // Closes our handle before the file is read back, so sharing rules cannot get in the way.
    file.reset();
    EXPECT_EQ(std::string(c.content) + (c.writes ? "new" : ""), ReadFileBytes(path));
  }
}

TEST_F(LookupTest, EngineFileCachingHintsOpen) {
  // Unbuffered handles need sector-sized transfers; only the open is checked.
  dir_.Write("file.dat", "old");
  const unsigned hints[] = {ENGINE_FILE_NO_BUFFERING,
                            ENGINE_FILE_NO_BUFFERING | ENGINE_FILE_WRITE_THROUGH};
  for (const unsigned flags : hints) {
    // The temporary owner closes the file again at once.
    EXPECT_NE(nullptr,
              VRN::EngineFilePtr(VRN::OpenEngineFile(dir_.File("file.dat").c_str(), flags)));
  }
}

TEST_F(LookupTest, EngineFileOperations) {
  const std::string path = dir_.File("file.dat");
  VRN::EngineFilePtr file(VRN::OpenEngineFile(
      path.c_str(), ENGINE_FILE_READ_WRITE | ENGINE_FILE_SHARE_READ_WRITE | ENGINE_FILE_CREATE));
  ASSERT_NE(nullptr, file);
  // Name gives "" here even though the file was opened with a path.
  EXPECT_STREQ("", file->Name());
  // Open on a file that is already open returns 0 and leaves the handle as it was.
  EXPECT_EQ(0, file->Open(path.c_str(), ENGINE_FILE_READ));  // already open
  EXPECT_EQ(10u, file->Write("0123456789", 10));
  // A null source or a zero count writes nothing and returns 0.
  EXPECT_EQ(0u, file->Write(nullptr, 10));
  EXPECT_EQ(0u, file->Write("x", 0));
  EXPECT_EQ(1, file->Flush());
  EXPECT_EQ(10, file->Tell());
  EXPECT_EQ(10, file->Size());
  // Seek returns the new position: 4, then 4 + 2 = 6, then 10 - 3 = 7.
  EXPECT_EQ(4, file->Seek(4, VRN::ENGINE_SEEK_BEGIN));
  EXPECT_EQ(6, file->Seek(2, VRN::ENGINE_SEEK_CURRENT));
  EXPECT_EQ(7, file->Seek(-3, VRN::ENGINE_SEEK_END));
  // 7 - 20 would be -13, so the seek fails and the position stays 7, as Tell shows.
  EXPECT_EQ(-1, file->Seek(-20, VRN::ENGINE_SEEK_CURRENT));
  EXPECT_EQ(-1, file->Seek(0, 3));
  EXPECT_EQ(7, file->Tell());
  char got[8] = "";
  // Three bytes remain from position 7 of 10, and got was zeroed, so it ends with a terminator.
  EXPECT_EQ(3u, file->Read(got, sizeof got));
  EXPECT_STREQ("789", got);
  EXPECT_EQ(0u, file->Read(got, sizeof got));  // at the end
  EXPECT_EQ(0u, file->Read(nullptr, 4));
  // Cutting to 5 also moves the position, which lay past the new end, down to 5.
  EXPECT_EQ(1, file->SetLength(5));
  EXPECT_EQ(5, file->Tell());
  EXPECT_EQ(5, file->Size());
  // 0x100000002 is 4 GiB plus 2 bytes; sizes are handled as 64-bit values.
  EXPECT_EQ(1, file->SetLength(0x100000000LL + 2));  // beyond 4 GiB, sparse
  EXPECT_EQ(0x100000000LL + 2, file->Size());
  EXPECT_EQ(1, file->SetLength(5));

  // A locked range cannot be locked through another handle.
  HANDLE other = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                             nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, other);
  // A lock above 4 GiB uses the high half of the offset; it stays in place until Close.
  EXPECT_EQ(1, file->Lock(0x100000000LL, 4));
  EXPECT_EQ(1, file->Lock(0, 2));
  // Offset high 1, low 0 is 0x100000000, inside the high lock; offset 1 lies inside the range 0 to
  // 2.
  EXPECT_FALSE(LockFile(other, 0, 1, 1, 0));
  EXPECT_FALSE(LockFile(other, 1, 0, 1, 0));
  EXPECT_EQ(1, file->Unlock(0, 2));
  EXPECT_EQ(0, file->Unlock(0, 2));  // no longer locked
  // After the unlock, offset 1 can be locked through the other handle.
  EXPECT_TRUE(LockFile(other, 1, 0, 1, 0));
  CloseHandle(other);

  EXPECT_EQ(1, file->Close());
  // Truncated to 5 before closing, the file holds the first five digits.
  EXPECT_EQ("01234", ReadFileBytes(path));
}

TEST_F(LookupTest, ClosedEngineFileAnswersZero) {
  // A default-constructed file has no handle: each call returns 0 and Name gives "".
  VRN::EngineFile file;
  char buffer[4];
  EXPECT_EQ(0, file.Flush());
  EXPECT_EQ(0, file.Close());
  EXPECT_EQ(0u, file.Read(buffer, sizeof buffer));
  EXPECT_EQ(0u, file.Write("abc", 3));
  EXPECT_EQ(0, file.Seek(1, VRN::ENGINE_SEEK_BEGIN));
  EXPECT_EQ(0, file.Tell());
  EXPECT_EQ(0, file.SetLength(1));
  EXPECT_EQ(0, file.Size());
  EXPECT_EQ(0, file.Lock(0, 1));
  EXPECT_EQ(0, file.Unlock(0, 1));
  EXPECT_STREQ("", file.Name());
}

TEST_F(LookupTest, EngineFileRefusesBadPaths) {
  dir_.Write("file.dat", "old");
  // The temporary folder, a '\' and 259 minus its length of 'x' make exactly 260 characters.
  const std::string longPath = dir_.Path() + "\\" + std::string(259 - dir_.Path().size(), 'x');
  ASSERT_EQ(260u, longPath.size());
  // One character shorter: 259, the longest that fits a MAX_PATH buffer with its terminator.
  const std::string fits = longPath.substr(0, 259);
  struct Case {
    const char* what;
    const char* path;
    unsigned flags;
    bool opens;
  };
  const Case cases[] = {
      {"no path", nullptr, ENGINE_FILE_READ, false},
      {"empty path", "", ENGINE_FILE_READ, false},
      {"260 characters", longPath.c_str(), ENGINE_FILE_WRITE | ENGINE_FILE_CREATE, false},
      {"259 characters", fits.c_str(), ENGINE_FILE_WRITE | ENGINE_FILE_CREATE, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.opens, VRN::EngineFilePtr(VRN::OpenEngineFile(c.path, c.flags)) != nullptr)
        << c.what;
    VRN::EngineFile file;
    // Open on a fresh object must agree with OpenEngineFile on every path; with CREATE the
    // 259-character file is opened again.
    EXPECT_EQ(c.opens ? 1 : 0, file.Open(c.path, c.flags)) << c.what;
  }
}

}  // namespace

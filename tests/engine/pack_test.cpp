/*
 * Tests the engine's pack archive, a zip file whose entries the engine can also encrypt with a
 * password. Packs are written either through the engine's AddData or directly with minizip. They
 * are read back through Open or OpenMemory and checked four ways: Exists, GetSize, GetCrc and
 * Read. ZipHeaders inspects the written headers with minizip's unzip side, and the last group runs
 * the host's zip and unzip tools to check that packs move both ways between them and the engine.
 * SampleBytes is deterministic, so calling SampleEntries again yields the same entries.
 */
#include "engine/pack_archive.h"

#include <windows.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <zlib.h>

#include "host_tool.h"
#include "temp_dir.h"

namespace {

// Used wherever a test needs encrypted entries; tests that need a mismatch pass a different
// string.
const char kPassword[] = "kimqziggdjrg";

// Text-like bytes that deflate well and differ from seed to seed.
std::string SampleBytes(size_t size, unsigned seed) {
  // Some words hold non-ASCII bytes, so the data is not plain ASCII and the final resize may cut
  // through the middle of one.
  static const char* const kWords[] = {"<Image ", "name=\"", "TreeView", "\" rect=\"", "0,0,16,16",
                                       "\"/>\r\n", "背景", "Hover"};
  std::string bytes;
  unsigned state = seed;
  while (bytes.size() < size) {
    // Each round advances a linear congruential state; unsigned wrap-around is well defined. Bits
    // 16 to 18 pick the word and the top 8 bits are appended in decimal. With seed 1 the state
    // becomes 2745024: 2745024 >> 16 is 41, 41 % 8 is 1, and 2745024 >> 24 is 0, so the bytes
    // start name="0.
    state = state * 214013 + 2531011;
    bytes += kWords[(state >> 16) % 8];
    bytes += std::to_string(state >> 24);
  }
  bytes.resize(size);
  return bytes;
}

// Starting from 0 gives the plain CRC-32 of the bytes, the same value a zip header stores and
// GetCrc is compared with.
unsigned long Crc(const std::string& bytes) {
  return crc32(0L, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size()));
}

struct Entry {
  std::string name;
  std::string bytes;
};

// The entries cover 1 byte up to 200000 bytes, forward and back slashes, non-ASCII names and
// all-zero data.
std::vector<Entry> SampleEntries() {
  return {{"Index.xml", SampleBytes(3000, 1)},
          {"Skins/GameList/TreeView.png", SampleBytes(200000, 2)},
          {"Skins\\GameList\\Tip.xml", SampleBytes(700, 3)},
          {"皮肤/背景.png", SampleBytes(5000, 4)},
          {"zeros.bin", std::string(4096, '\0')},
          {"one.txt", "x"}};
}

using PackPtr = VRN::PackArchivePtr;

PackPtr NewPack() { return PackPtr(VRN::CreatePackArchive()); }

// Writes a pack with the engine's own AddData.
void WritePack(const std::string& path, const char* password, const std::vector<Entry>& entries) {
  PackPtr pack = NewPack();
  // An ASSERT inside a void helper returns only from the helper, so a test that calls it goes on
  // running after a failure here.
  ASSERT_EQ(1, pack->Open(path.c_str(), password, VRN::PACK_CREATE));
  for (const Entry& e : entries) {
    ASSERT_EQ(1, pack->AddData(e.name.c_str(), e.bytes.data(), e.bytes.size())) << e.name;
  }
  ASSERT_EQ(1, pack->Close());
}

// Writes a zip with minizip directly: method 0 stores, Z_DEFLATED deflates.
void WriteZip(const std::string& path, const char* password, int method,
              const std::vector<Entry>& entries) {
  zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
  ASSERT_NE(nullptr, zip);
  for (const Entry& e : entries) {
    zip_fileinfo info{};
    // The -MAX_WBITS window asks for raw deflate as zip needs. When encrypting, minizip takes the
    // CRC before the data, so Crc(e.bytes) is passed up front.
    ASSERT_EQ(ZIP_OK, zipOpenNewFileInZip3(zip, e.name.c_str(), &info, nullptr, 0, nullptr, 0,
                                           nullptr, method, Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS,
                                           8, Z_DEFAULT_STRATEGY, password, Crc(e.bytes)));
    ASSERT_EQ(ZIP_OK, zipWriteInFileInZip(zip, e.bytes.data(), e.bytes.size()));
    ASSERT_EQ(ZIP_OK, zipCloseFileInZip(zip));
  }
  ASSERT_EQ(ZIP_OK, zipClose(zip, nullptr));
}

std::string ReadEntry(VRN::PackArchive& pack, const std::string& name) {
  const unsigned long size = pack.GetSize(name.c_str());
  std::string bytes(size, '\0');
  // A size of 0 or a short read gives a marker that no sample entry equals, so any failure shows
  // up as a mismatch.
  if (size == 0 || pack.Read(name.c_str(), &bytes[0], size) != size) return "<unread>";
  return bytes;
}

void ExpectEntries(VRN::PackArchive& pack, const std::vector<Entry>& entries) {
  for (const Entry& e : entries) {
    EXPECT_EQ(1, pack.Exists(e.name.c_str())) << e.name;
    EXPECT_EQ(e.bytes.size(), pack.GetSize(e.name.c_str())) << e.name;
    EXPECT_EQ(Crc(e.bytes), pack.GetCrc(e.name.c_str())) << e.name;
    EXPECT_TRUE(ReadEntry(pack, e.name) == e.bytes) << e.name;
  }
}

// Entry headers as the zip reader sees them.
struct EntryHeader {
  std::string name;
  unz_file_info info;
};

// Returns an empty list if the file does not open as a zip. Names are limited to MAX_PATH - 1
// bytes and the comment to 255, so each keeps its terminator.
std::vector<EntryHeader> ZipHeaders(const std::string& path, std::string* comment = nullptr) {
  std::vector<EntryHeader> headers;
  unzFile zip = unzOpen(path.c_str());
  if (zip == nullptr) return headers;
  for (int at = unzGoToFirstFile(zip); at == UNZ_OK; at = unzGoToNextFile(zip)) {
    EntryHeader header;
    char name[MAX_PATH] = "";
    unzGetCurrentFileInfo(zip, &header.info, name, sizeof name - 1, nullptr, 0, nullptr, 0);
    header.name = name;
    headers.push_back(header);
  }
  if (comment != nullptr) {
    char text[256] = "";
    unzGetGlobalComment(zip, text, sizeof text - 1);
    *comment = text;
  }
  unzClose(zip);
  return headers;
}

// ---- Writing and reading

TEST(PackArchive, WrittenEntriesReadBack) {
  // The empty password writes unencrypted entries, as the flag check in the next test shows, so
  // both paths get tested.
  for (const char* password : {"", kPassword}) {
    SCOPED_TRACE(password);
    TempDir dir;
    const std::string path = dir.File("GameList.skin");
    const std::vector<Entry> entries = SampleEntries();
    WritePack(path, password, entries);

    PackPtr pack = NewPack();
    ASSERT_EQ(1, pack->Open(path.c_str(), password, VRN::PACK_READ));
    EXPECT_STREQ(path.c_str(), pack->Path());
    ExpectEntries(*pack, entries);
    // Again, now that the index holds every name; last entry first.
    for (auto e = entries.rbegin(); e != entries.rend(); ++e) {
      EXPECT_TRUE(ReadEntry(*pack, e->name) == e->bytes) << e->name;
    }
  }
}

TEST(PackArchive, EntriesAreDeflatedDatedAndBare) {
  for (const char* password : {"", kPassword}) {
    SCOPED_TRACE(password);
    TempDir dir;
    const std::string path = dir.File("pack.zip");
    WritePack(path, password, SampleEntries());

    std::string comment;
    const std::vector<EntryHeader> headers = ZipHeaders(path, &comment);
    EXPECT_EQ("GameList engine pack.", comment);
    SYSTEMTIME now;
    GetLocalTime(&now);
    ASSERT_EQ(SampleEntries().size(), headers.size());
    for (size_t i = 0; i < headers.size(); ++i) {
      const unz_file_info& info = headers[i].info;
      EXPECT_EQ(SampleEntries()[i].name, headers[i].name);  // stored as given
      EXPECT_EQ(static_cast<uLong>(Z_DEFLATED), info.compression_method);
      EXPECT_EQ(0u, info.size_file_extra);
      EXPECT_EQ(0u, info.size_file_comment);
      // Bit 0 of the general-purpose flag marks an encrypted entry; it must be set exactly when
      // the password is not empty.
      EXPECT_EQ(password[0] != '\0', (info.flag & 1) != 0);
      EXPECT_EQ(now.wYear, info.tmu_date.tm_year);
      // minizip's tm_mon counts from 0, so the current month is compared minus one, while tm_year
      // holds the full year.
      EXPECT_EQ(now.wMonth - 1u, info.tmu_date.tm_mon);
    }
  }
}

TEST(PackArchive, NamesMatchWithoutCaseAndSlashDirection) {
  TempDir dir;
  const std::string path = dir.File("pack.zip");
  WritePack(path, "", {{"Skins\\A.png", "png bytes"}});
  PackPtr pack = NewPack();
  ASSERT_EQ(1, pack->Open(path.c_str(), nullptr, VRN::PACK_READ));
  // Every spelling here differs only by case or slash direction, so each must find the one stored
  // entry.
  for (const char* name : {"Skins\\A.png", "skins/a.png", "SKINS\\A.PNG", "sKiNs/A.pNg"}) {
    EXPECT_EQ("png bytes", ReadEntry(*pack, name)) << name;
  }
  // A folder, a name without its extension, the bare file name and a trailing space must each
  // miss; matching is on the whole normalised name.
  for (const char* name : {"Skins", "Skins\\A", "A.png", "Skins\\A.png "}) {
    EXPECT_EQ(0, pack->Exists(name)) << name;
  }
}

TEST(PackArchive, NormalisedDuplicateIsRefused) {
  TempDir dir;
  const std::string path = dir.File("pack.zip");
  PackPtr pack = NewPack();
  ASSERT_EQ(1, pack->Open(path.c_str(), nullptr, VRN::PACK_CREATE));
  EXPECT_EQ(1, pack->AddData("Skins/a.png", "first", 5));
  // Both later names normalise to the first, so only the first entry is written, under the name
  // exactly as it was given.
  EXPECT_EQ(0, pack->AddData("SKINS\\A.PNG", "second", 6));
  EXPECT_EQ(0, pack->AddData("Skins/a.png", "third", 5));
  ASSERT_EQ(1, pack->Close());

  const std::vector<EntryHeader> headers = ZipHeaders(path);
  ASSERT_EQ(1u, headers.size());
  EXPECT_EQ("Skins/a.png", headers[0].name);
}

// In the system code page (936 here) the second byte of 0x81 0x61 and of
// 0x81 0x41 is part of a Chinese character, not the letter a or A.
TEST(PackArchive, DoubleByteCharactersAreNotCaseFolded) {
  // The test depends on code page 936, where 0x81 starts a two-byte character.
  ASSERT_EQ(936u, GetACP());
  TempDir dir;
  const std::string path = dir.File("pack.zip");
  WritePack(path, "", {{"\x81\x61.txt", "lower"}, {"\x81\x41.txt", "upper"}});
  PackPtr pack = NewPack();
  ASSERT_EQ(1, pack->Open(path.c_str(), nullptr, VRN::PACK_READ));
  EXPECT_EQ("lower", ReadEntry(*pack, "\x81\x61.TXT"));
  EXPECT_EQ("upper", ReadEntry(*pack, "\x81\x41.txt"));
  // Slashes become backslashes and single-byte letters are upper-cased, but the 0x61 that ends a
  // two-byte character stays lower case.
  EXPECT_EQ("\\\x81\x61.TXT", VRN::NormalizePackName("/\x81\x61.txt"));
}

TEST(PackArchive, AddDataRefusals) {
  TempDir dir;
  const std::string path = dir.File("pack.zip");
  PackPtr pack = NewPack();
  EXPECT_EQ(0, pack->AddData("a", "x", 1)) << "closed";
  ASSERT_EQ(1, pack->Open(path.c_str(), nullptr, VRN::PACK_CREATE));
  // A null name, an empty name, null data and a zero size are each refused before anything is
  // written.
  EXPECT_EQ(0, pack->AddData(nullptr, "x", 1));
  EXPECT_EQ(0, pack->AddData("", "x", 1));
  EXPECT_EQ(0, pack->AddData("a", nullptr, 1));
  EXPECT_EQ(0, pack->AddData("a", "x", 0));
  EXPECT_EQ(1, pack->AddData("a", "x", 1));
  ASSERT_EQ(1, pack->Close());

  ASSERT_EQ(1, pack->Open(path.c_str(), nullptr, VRN::PACK_READ));
  // A pack opened for reading refuses additions.
  EXPECT_EQ(0, pack->AddData("b", "x", 1)) << "reading";
}

TEST(PackArchive, AddFileTakesTheWholeFile) {
  TempDir dir;
  const std::string bytes = SampleBytes(70000, 9);
  const std::string source = dir.Write("Index.xml", bytes);
  const std::string empty = dir.Write("empty.xml", "");
  const std::string path = dir.File("pack.zip");
  PackPtr pack = NewPack();
  ASSERT_EQ(1, pack->Open(path.c_str(), kPassword, VRN::PACK_CREATE));
  EXPECT_EQ(1, pack->AddFile("Index.xml", source.c_str()));
  // A missing file, an empty file and a null path are refused, and none of them leaves an entry
  // behind, as the checks after reopening show.
  EXPECT_EQ(0, pack->AddFile("missing.xml", dir.File("missing.xml").c_str()));
  EXPECT_EQ(0, pack->AddFile("empty.xml", empty.c_str()));
  EXPECT_EQ(0, pack->AddFile("none.xml", nullptr));
  ASSERT_EQ(1, pack->Close());

  ASSERT_EQ(1, pack->Open(path.c_str(), kPassword, VRN::PACK_READ));
  ExpectEntries(*pack, {{"Index.xml", bytes}});
  EXPECT_EQ(0, pack->Exists("missing.xml"));
  EXPECT_EQ(0, pack->Exists("empty.xml"));
}

TEST(PackArchive, ReadTakesAtMostTheEntry) {
  TempDir dir;
  const std::string path = dir.File("pack.zip");
  const std::string bytes = SampleBytes(1000, 5);
  WritePack(path, kPassword, {{"a.xml", bytes}});
  PackPtr pack = NewPack();
  ASSERT_EQ(1, pack->Open(path.c_str(), kPassword, VRN::PACK_READ));

  std::string larger(1500, '#');
  // Read copies min(entry size, buffer size) bytes and returns that count. Here it is min(1000,
  // 1500) = 1000, so the last 500 '#' bytes stay untouched.
  EXPECT_EQ(1000u, pack->Read("a.xml", &larger[0], larger.size()));
  EXPECT_EQ(bytes, larger.substr(0, 1000));
  EXPECT_EQ(std::string(500, '#'), larger.substr(1000));

  std::string smaller(300, '#');
  EXPECT_EQ(300u, pack->Read("a.xml", &smaller[0], smaller.size()));
  EXPECT_EQ(bytes.substr(0, 300), smaller);

  char byte = '#';
  // A zero size, a null buffer or an unknown name each yield 0.
  EXPECT_EQ(0u, pack->Read("a.xml", &byte, 0));
  EXPECT_EQ(0u, pack->Read("a.xml", nullptr, 10));
  EXPECT_EQ(0u, pack->Read("b.xml", &larger[0], larger.size()));
}

// The password is not checked when an entry is opened; a wrong one shows
// when the decrypted data does not inflate.
TEST(PackArchive, WrongPasswordFailsWhenInflating) {
  TempDir dir;
  const std::string path = dir.File("pack.zip");
  const std::string bytes = SampleBytes(60000, 6);
  WritePack(path, kPassword, {{"a.xml", bytes}});
  PackPtr pack = NewPack();
  // Open does not check the password. Exists, size and CRC come from the directory headers and so
  // still answer correctly.
  ASSERT_EQ(1, pack->Open(path.c_str(), "wrongpassword", VRN::PACK_READ));
  EXPECT_EQ(1, pack->Exists("a.xml"));
  EXPECT_EQ(bytes.size(), pack->GetSize("a.xml"));
  EXPECT_EQ(Crc(bytes), pack->GetCrc("a.xml"));
  std::string read(bytes.size(), '\0');
  EXPECT_EQ(0u, pack->Read("a.xml", &read[0], read.size()));
}

TEST(PackArchive, WrongPasswordScramblesAStoredEntry) {
  TempDir dir;
  const std::string path = dir.File("pack.zip");
  const std::string bytes = SampleBytes(2000, 7);
  // Method 0 stores the data, so there is no inflate step to fail. A wrong password then yields
  // the full length of scrambled bytes rather than 0.
  WriteZip(path, kPassword, 0, {{"stored.xml", bytes}});
  PackPtr pack = NewPack();
  ASSERT_EQ(1, pack->Open(path.c_str(), "wrongpassword", VRN::PACK_READ));
  std::string read(bytes.size(), '\0');
  EXPECT_EQ(bytes.size(), pack->Read("stored.xml", &read[0], read.size()));
  EXPECT_NE(bytes, read);

  ASSERT_EQ(1, pack->Open(path.c_str(), kPassword, VRN::PACK_READ));
  EXPECT_EQ(bytes, ReadEntry(*pack, "stored.xml"));
}

// The password belongs to the entries stored encrypted: a pack opened with
// one still reads the entries stored without it, stored or deflated.
TEST(PackArchive, PasswordIsUsedOnlyForEncryptedEntries) {
  TempDir dir;
  const std::string path = dir.File("pack.zip");
  const std::string plain = SampleBytes(3000, 8);
  // The pack starts with a plain stored entry. PACK_ADD then appends an encrypted one, so the same
  // pack mixes both kinds.
  WriteZip(path, nullptr, 0, {{"stored.xml", plain}});
  {
    PackPtr adding = NewPack();
    ASSERT_EQ(1, adding->Open(path.c_str(), kPassword, VRN::PACK_ADD));
    ASSERT_EQ(1, adding->AddData("secret.xml", "secret", 6));
    ASSERT_EQ(1, adding->Close());
  }
  WriteZip(dir.File("deflated.zip"), nullptr, Z_DEFLATED, {{"deflated.xml", plain}});
  PackPtr pack = NewPack();
  ASSERT_EQ(1, pack->Open(path.c_str(), kPassword, VRN::PACK_READ));
  EXPECT_EQ(plain, ReadEntry(*pack, "stored.xml"));
  EXPECT_EQ("secret", ReadEntry(*pack, "secret.xml"));
  EXPECT_EQ(1, pack->Exists("stored.xml"));
  ASSERT_EQ(1, pack->Open(dir.File("deflated.zip").c_str(), kPassword, VRN::PACK_READ));
  EXPECT_EQ(1, pack->Exists("deflated.xml"));
  EXPECT_EQ(plain, ReadEntry(*pack, "deflated.xml"));
}

// ---- Opening and closing

TEST(PackArchive, OpenRefusals) {
  TempDir dir;
  const std::string path = dir.File("pack.zip");
  WritePack(path, "", {{"a", "x"}});
  dir.Write("notzip.zip", SampleBytes(5000, 8));
  PackPtr pack = NewPack();
  EXPECT_EQ(0, pack->Open(nullptr, nullptr, VRN::PACK_READ));
  EXPECT_EQ(0, pack->Open("", nullptr, VRN::PACK_READ));
  // Modes 3 and -1 are outside the defined ones and are refused.
  EXPECT_EQ(0, pack->Open(path.c_str(), nullptr, 3));
  EXPECT_EQ(0, pack->Open(path.c_str(), nullptr, -1));
  // A missing file is refused both for reading and for adding; only PACK_CREATE makes a new file.
  EXPECT_EQ(0, pack->Open(dir.File("missing.zip").c_str(), nullptr, VRN::PACK_READ));
  EXPECT_EQ(0, pack->Open(dir.File("missing.zip").c_str(), nullptr, VRN::PACK_ADD));
  EXPECT_EQ(0, pack->Open(dir.File("no folder\\new.zip").c_str(), nullptr, VRN::PACK_CREATE));
  EXPECT_EQ(0, pack->Open(dir.File("notzip.zip").c_str(), nullptr, VRN::PACK_READ));
  EXPECT_EQ(0, pack->Open(dir.File("notzip.zip").c_str(), nullptr, VRN::PACK_ADD));
  // A 300-character path is longer than MAX_PATH (260).
  EXPECT_EQ(0, pack->Open(std::string(300, 'a').c_str(), nullptr, VRN::PACK_READ));
}

TEST(PackArchive, TruncatedPackDoesNotOpen) {
  TempDir dir;
  const std::string path = dir.File("pack.zip");
  WritePack(path, kPassword, SampleEntries());
  const std::string bytes = ReadFileBytes(path);
  // The end record is 22 fixed bytes plus the 21-byte pack comment checked earlier, 43 in all, so
  // cutting 30 bytes leaves it incomplete.
  const std::string cut = dir.Write("cut.zip", bytes.substr(0, bytes.size() - 30));

  PackPtr pack = NewPack();
  EXPECT_EQ(0, pack->Open(cut.c_str(), kPassword, VRN::PACK_READ));
  EXPECT_EQ(0, pack->Open(cut.c_str(), kPassword, VRN::PACK_ADD));
  EXPECT_EQ(0, pack->OpenMemory(bytes.data(), bytes.size() - 30, kPassword));
  // After the failed opens the archive holds no pack and finds nothing.
  EXPECT_EQ(0, pack->Exists("Index.xml"));
}

// Found by the fuzzer: a central directory entry whose extra field is said
// to be 65535 bytes long, running past the end of the pack. minizip then
// reads the missing field a few bytes at a time, some 16,000 times per look
// at that entry; from the file that took seconds per lookup (the host's
// window froze), now the reads come from the pack's buffer. The entries
// before the damaged one read; it and those after it are not found.
TEST(PackArchive, ExtraFieldRunningPastTheEndIsNotFound) {
  TempDir dir;
  const std::vector<Entry> entries = {{"a.txt", "alpha"}, {"b.txt", "bravo"}, {"c.txt", "charlie"}};
  const std::string path = dir.File("pack.zip");
  WritePack(path, kPassword, entries);
  std::string bytes = ReadFileBytes(path);
  // A central directory record starts with PK 1 2 and its name begins at offset 46. The loop steps
  // from record to record until it finds the one for b.txt.
  size_t record = bytes.find(std::string("PK\x01\x02", 4));
  while (record != std::string::npos && bytes.compare(record + 46, 5, "b.txt") != 0) {
    record = bytes.find(std::string("PK\x01\x02", 4), record + 4);
  }
  ASSERT_NE(std::string::npos, record);
  // Offsets 30 and 31 hold the extra field length, so 0xFFFF makes it run past the end of the
  // file.
  bytes[record + 30] = '\xFF';  // extra field length, 16 bits
  bytes[record + 31] = '\xFF';
  const std::string damaged = dir.Write("damaged.zip", bytes);

  PackPtr fromFile = NewPack();
  // The damage lies inside one entry's record, so both kinds of open still succeed.
  ASSERT_EQ(1, fromFile->Open(damaged.c_str(), kPassword, VRN::PACK_READ));
  PackPtr fromMemory = NewPack();
  ASSERT_EQ(1, fromMemory->OpenMemory(bytes.data(), bytes.size(), kPassword));
  for (VRN::PackArchive* pack : {fromFile.get(), fromMemory.get()}) {
    SCOPED_TRACE(pack->Path());
    EXPECT_EQ("alpha", ReadEntry(*pack, "a.txt"));
    for (const char* name : {"b.txt", "c.txt"}) {
      EXPECT_EQ(0, pack->Exists(name)) << name;
      EXPECT_EQ(0u, pack->GetSize(name)) << name;
      EXPECT_EQ(0u, pack->GetCrc(name)) << name;
    }
  }
}

TEST(PackArchive, CreateReplacesAnExistingFile) {
  TempDir dir;
  const std::string path = dir.File("pack.zip");
  WritePack(path, "", {{"old.txt", "old"}});
  // PACK_CREATE truncates the existing file, so old.txt is gone.
  WritePack(path, "", {{"new.txt", "new"}});
  PackPtr pack = NewPack();
  ASSERT_EQ(1, pack->Open(path.c_str(), nullptr, VRN::PACK_READ));
  EXPECT_EQ(0, pack->Exists("old.txt"));
  EXPECT_EQ("new", ReadEntry(*pack, "new.txt"));
}

TEST(PackArchive, AddingKeepsThePresentEntries) {
  TempDir dir;
  const std::string path = dir.File("pack.zip");
  const std::vector<Entry> first = SampleEntries();
  WritePack(path, kPassword, first);

  PackPtr pack = NewPack();
  ASSERT_EQ(1, pack->Open(path.c_str(), kPassword, VRN::PACK_ADD));
  EXPECT_EQ(1, pack->AddData("Added/Later.xml", "later", 5));
  // A present entry is not hidden behind a second one of the same name.
  EXPECT_EQ(0, pack->AddData("index.XML", "again", 5));
  ASSERT_EQ(1, pack->Close());

  std::vector<Entry> all = first;
  all.push_back({"Added/Later.xml", "later"});
  // Counting raw headers shows that the refused duplicate wrote nothing, not even a hidden second
  // record.
  ASSERT_EQ(all.size(), ZipHeaders(path).size());
  ASSERT_EQ(1, pack->Open(path.c_str(), kPassword, VRN::PACK_READ));
  ExpectEntries(*pack, all);
}

TEST(PackArchive, PackWithoutEntriesFindsNothing) {
  TempDir dir;
  const std::string path = dir.File("empty.zip");
  WritePack(path, "", {});
  // minizip takes an end record at the very start of a file for none at all;
  // with bytes before it (as a self-extracting pack has) the pack opens.
  const std::string prefixed = dir.Write("prefixed.zip", "preamble" + ReadFileBytes(path));
  PackPtr pack = NewPack();
  ASSERT_EQ(1, pack->Open(prefixed.c_str(), nullptr, VRN::PACK_READ));
  EXPECT_EQ(0, pack->Exists("a"));
  EXPECT_EQ(0u, pack->GetSize("a"));
}

TEST(PackArchive, ClosedPackAnswersNothing) {
  TempDir dir;
  const std::string path = dir.File("pack.zip");
  WritePack(path, "", {{"a", "x"}});
  PackPtr pack = NewPack();
  ASSERT_EQ(1, pack->Open(path.c_str(), nullptr, VRN::PACK_READ));
  ASSERT_EQ(1, pack->Exists("a"));
  // Close on an open pack returns 1, and so does the second Close on an already closed pack.
  EXPECT_EQ(1, pack->Close());
  char byte;
  EXPECT_EQ(0, pack->Exists("a"));
  EXPECT_EQ(0u, pack->GetCrc("a"));
  EXPECT_EQ(0u, pack->GetSize("a"));
  EXPECT_EQ(0u, pack->Read("a", &byte, 1));
  EXPECT_EQ(1, pack->Close());
}

TEST(PackArchive, OpeningAgainClosesTheFirstPack) {
  TempDir dir;
  const std::string first = dir.File("first.zip");
  const std::string second = dir.File("second.zip");
  PackPtr pack = NewPack();
  ASSERT_EQ(1, pack->Open(first.c_str(), nullptr, VRN::PACK_CREATE));
  ASSERT_EQ(1, pack->AddData("a", "x", 1));
  WritePack(second, "", {{"b", "y"}});
  // Opening another pack finishes the one being written, so first.zip gets its directory and its
  // single entry.
  ASSERT_EQ(1, pack->Open(second.c_str(), nullptr, VRN::PACK_READ));  // finishes first.zip
  EXPECT_EQ("y", ReadEntry(*pack, "b"));
  EXPECT_EQ(0, pack->Exists("a"));
  ASSERT_EQ(1u, ZipHeaders(first).size());
}

TEST(PackArchive, ReleasingAPackBeingWrittenFinishesIt) {
  TempDir dir;
  const std::string path = dir.File("pack.zip");
  VRN::PackArchive* pack = VRN::CreatePackArchive();
  ASSERT_EQ(1, pack->Open(path.c_str(), nullptr, VRN::PACK_CREATE));
  ASSERT_EQ(1, pack->AddData("a", "x", 1));
  // Release alone, without Close, still writes the directory, as the header count shows.
  pack->Release();
  const std::vector<EntryHeader> headers = ZipHeaders(path);
  ASSERT_EQ(1u, headers.size());
  EXPECT_EQ("a", headers[0].name);
}

TEST(PackArchive, PlaceHolderOperationsAnswerTheirFixedResults) {
  PackPtr pack = NewPack();
  EXPECT_EQ(1, pack->ReservedSuccess());
  EXPECT_EQ(0, pack->ReservedZero());
  EXPECT_STREQ("", pack->ReservedText());
}

// ---- Packs in memory

TEST(PackArchive, PackInMemoryIsReadInPlace) {
  TempDir dir;
  const std::string path = dir.File("pack.zip");
  const std::vector<Entry> entries = SampleEntries();
  WritePack(path, kPassword, entries);
  std::string block = ReadFileBytes(path);

  PackPtr pack = NewPack();
  ASSERT_EQ(1, pack->OpenMemory(block.data(), block.size(), kPassword));
  // A pack in memory reports this fixed name as its Path.
  EXPECT_STREQ("PackMemory", pack->Path());
  ExpectEntries(*pack, entries);
  // Packs in memory are read-only, so AddData is refused.
  EXPECT_EQ(0, pack->AddData("c", "x", 1));

  // The pack reads the caller's block itself: spoiling the first entry's
  // data there spoils the entry.
  const size_t data = 30 + entries[0].name.size() + 12;  // local header, name, encryption header
  for (size_t i = data; i < data + 64; ++i) block[i] = static_cast<char>(~block[i]);
  // Because the pack reads the caller's block in place, that block has to stay alive and unchanged
  // while the pack is open.
  EXPECT_NE(entries[0].bytes, ReadEntry(*pack, entries[0].name));
  // Only the first entry's bytes were flipped, so the second still reads correctly.
  EXPECT_TRUE(ReadEntry(*pack, entries[1].name) == entries[1].bytes);
}

TEST(PackArchive, OpenMemoryRefusals) {
  const std::string junk = SampleBytes(1000, 3);
  PackPtr pack = NewPack();
  // A null block, a zero size and bytes that are not a zip are each refused.
  EXPECT_EQ(0, pack->OpenMemory(nullptr, 100, nullptr));
  EXPECT_EQ(0, pack->OpenMemory(junk.data(), 0, nullptr));
  EXPECT_EQ(0, pack->OpenMemory(junk.data(), junk.size(), nullptr));
}

// ---- UncompressBuffer

TEST(UncompressBuffer, Table) {
  const std::string bytes = SampleBytes(10000, 4);
  std::string packed(compressBound(bytes.size()), '\0');
  uLongf packedSize = packed.size();
  // compress writes zlib-wrapped deflate data, the format UncompressBuffer is given here.
  ASSERT_EQ(Z_OK, compress(reinterpret_cast<Bytef*>(&packed[0]), &packedSize,
                           reinterpret_cast<const Bytef*>(bytes.data()), bytes.size()));
  packed.resize(packedSize);
  std::string spoiled = packed;
  // Flipping one byte in the middle spoils the stream without changing its length.
  spoiled[packed.size() / 2] = static_cast<char>(~spoiled[packed.size() / 2]);

  struct Case {
    const char* what;
    const std::string* src;
    size_t destSize;
    unsigned long expected;
  };
  // The result is all or nothing: with one byte too little room the call returns 0 rather than
  // 9999. Extra room still returns the real length, 10000.
  const Case cases[] = {{"exact room", &packed, bytes.size(), 10000},
                        {"more room", &packed, bytes.size() + 100, 10000},
                        {"too little room", &packed, bytes.size() - 1, 0},
                        {"spoiled data", &spoiled, bytes.size(), 0}};
  for (const Case& c : cases) {
    std::string out(c.destSize, '\0');
    EXPECT_EQ(c.expected, VRN::UncompressBuffer(&out[0], out.size(), c.src->data(), c.src->size()))
        << c.what;
    if (c.expected != 0) {
      EXPECT_EQ(bytes, out.substr(0, c.expected)) << c.what;
    }
  }
  // A null destination yields 0 even when the size is not 0.
  EXPECT_EQ(0u, VRN::UncompressBuffer(nullptr, 10, packed.data(), packed.size()));
}

// ---- Other zip tools

std::vector<Entry> ToolEntries() {
  return {{"Index.xml", SampleBytes(30000, 11)},
          {"Skins/TreeView.png", SampleBytes(90000, 12)},
          {"small.txt", "small"}};
}

TEST(PackInterchange, UnzipReadsOurPack) {
  TempDir dir;
  const std::vector<Entry> entries = ToolEntries();
  WritePack(dir.File("pack.zip"), kPassword, entries);

  // unzip -t exits with 0 only when every entry decrypts and checks out, so a wrong password gives
  // a nonzero exit.
  EXPECT_EQ(0, RunHostTool(dir.Path(), "unzip", std::string("-q -t -P ") + kPassword + " pack.zip"));
  EXPECT_NE(0, RunHostTool(dir.Path(), "unzip", "-q -t -P wrongpassword pack.zip"));
  ASSERT_EQ(0, RunHostTool(dir.Path(), "unzip", std::string("-q -P ") + kPassword + " pack.zip -d out"));
  for (const Entry& e : entries) {
    // Entry names use forward slashes while the folder is joined with a backslash; Windows takes
    // both.
    EXPECT_TRUE(ReadFileBytes(dir.File("out\\" + e.name)) == e.bytes) << e.name;
  }
}

TEST(PackInterchange, WeReadAPackMadeByZip) {
  TempDir dir;
  const std::vector<Entry> entries = ToolEntries();
  for (const Entry& e : entries) dir.Write(e.name, e.bytes);
  // The zip tool encrypts with its own encoder, so this checks that the engine reads entries it
  // did not write.
  ASSERT_EQ(0, RunHostTool(dir.Path(), "zip",
                       std::string("-q -P ") + kPassword + " made.zip Index.xml Skins/TreeView.png small.txt"));

  PackPtr pack = NewPack();
  ASSERT_EQ(1, pack->Open(dir.File("made.zip").c_str(), kPassword, VRN::PACK_READ));
  ExpectEntries(*pack, entries);
  // Open succeeds with the wrong password, but reading the deflated entry fails and returns 0.
  ASSERT_EQ(1, pack->Open(dir.File("made.zip").c_str(), "wrongpassword", VRN::PACK_READ));
  std::string read(30000, '\0');
  EXPECT_EQ(0u, pack->Read("Index.xml", &read[0], read.size()));
}

TEST(PackInterchange, EntriesAddedToAZipPackStayReadableForUnzip) {
  TempDir dir;
  std::vector<Entry> entries = ToolEntries();
  for (const Entry& e : entries) dir.Write(e.name, e.bytes);
  ASSERT_EQ(0, RunHostTool(dir.Path(), "zip",
                       std::string("-q -P ") + kPassword + " made.zip Index.xml Skins/TreeView.png small.txt"));

  PackPtr pack = NewPack();
  ASSERT_EQ(1, pack->Open(dir.File("made.zip").c_str(), kPassword, VRN::PACK_ADD));
  // The name normalises to the one already in the pack, so it is refused even though zip, not the
  // engine, wrote that entry.
  EXPECT_EQ(0, pack->AddData("skins\\treeview.PNG", "again", 5));
  const Entry added = {"Added/Tip.xml", SampleBytes(4000, 13)};
  ASSERT_EQ(1, pack->AddData(added.name.c_str(), added.bytes.data(), added.bytes.size()));
  ASSERT_EQ(1, pack->Close());

  // A successful extraction shows that the tool's own entries and the one the engine appended all
  // decrypt with the same password.
  ASSERT_EQ(0, RunHostTool(dir.Path(), "unzip", std::string("-q -P ") + kPassword + " made.zip -d out"));
  entries.push_back(added);
  for (const Entry& e : entries) {
    EXPECT_TRUE(ReadFileBytes(dir.File("out\\" + e.name)) == e.bytes) << e.name;
  }
}

}  // namespace

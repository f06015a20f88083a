// archive-ls, archive-cat, archive-add: engine packs (zip archives, with
// the traditional PKWARE encryption when they have a password), read and
// written through the engine's PackArchive.
#include <minizip/unzip.h>
#include <zlib.h>

#include <cstdio>
#include <string>
#include <vector>

#include "console.h"
#include "engine/pack_archive.h"
#include "files.h"
#include "text_encoding.h"
#include "verbs.h"

namespace {

// Bit 0 of a zip entry's flags: encrypted; bit 11: the name is UTF-8.
constexpr unsigned long kEncryptedFlag = 0x1;
// Checked against an entry's general-purpose flag word as read from the central directory.
constexpr unsigned long kUtf8NameFlag = 0x800;

// One central-directory record: the stored name bytes, the uncompressed size and the CRC-32 the
// entry claims, used later to prove what is read back.
struct EntryInfo {
  std::string name;  // as stored
  unsigned long size = 0;
  unsigned long crc = 0;
  bool encrypted = false;
  bool utf8Name = false;
};

// Owns the handle that VRN::OpenPackFile returns and closes it once on destruction; copying is
// deleted so no two readers close the same handle. Get() is null when the open failed, and
// ListEntries checks that before any other call.
class ZipReader {
 public:
  explicit ZipReader(const std::string& path) : zip_(VRN::OpenPackFile(path.c_str())) {}
  ~ZipReader() {
    if (zip_ != nullptr) unzClose(zip_);
  }
  ZipReader(const ZipReader&) = delete;
  ZipReader& operator=(const ZipReader&) = delete;
  unzFile Get() const { return zip_; }

 private:
  unzFile zip_;
};

// Names carrying the UTF-8 flag pass through unchanged; all others go through AnsiToUtf8, so every
// message and listing line is UTF-8.
std::string DisplayName(const EntryInfo& entry) {
  return entry.utf8Name ? entry.name : AnsiToUtf8(entry.name);
}

// The entries of the pack in the order of its central directory. PackArchive
// looks entries up by name only, so the listing reads the directory itself.
bool ListEntries(const std::string& pack, std::vector<EntryInfo>* entries, std::string* error) {
  if (!FileExists(pack)) {
    *error = FileLabel(pack) + "cannot open: no such file";
    return false;
  }
  ZipReader zip(pack);
  if (zip.Get() == nullptr) {
    *error = FileLabel(pack) + "not a zip pack";
    return false;
  }
  unz_global_info global;
  if (unzGetGlobalInfo(zip.Get(), &global) != UNZ_OK) {
    *error = FileLabel(pack) + "damaged zip directory";
    return false;
  }
  std::vector<EntryInfo> found;
  // With no entries the status starts at end-of-list, so an empty pack lists as a success with no
  // entries instead of failing in unzGoToFirstFile.
  int status = global.number_entry > 0 ? unzGoToFirstFile(zip.Get()) : UNZ_END_OF_LIST_OF_FILE;
  while (status == UNZ_OK) {
    unz_file_info info;
    // The first call passes no name buffer and only learns size_filename; the second fills a
    // buffer one byte longer, so the name always ends in the zero byte.
    if (unzGetCurrentFileInfo(zip.Get(), &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
      status = UNZ_BADZIPFILE;
      break;
    }
    std::vector<char> name(info.size_filename + 1, '\0');
    unzGetCurrentFileInfo(zip.Get(), &info, name.data(), static_cast<uLong>(name.size()), nullptr,
                          0, nullptr, 0);
    EntryInfo entry;
    entry.name = name.data();
    entry.size = info.uncompressed_size;
    entry.crc = info.crc;
    entry.encrypted = (info.flag & kEncryptedFlag) != 0;
    entry.utf8Name = (info.flag & kUtf8NameFlag) != 0;
    found.push_back(std::move(entry));
    status = unzGoToNextFile(zip.Get());
  }
  // Only reaching the end of the list counts as success; a failed info read or an error from
  // unzGoToNextFile leaves `entries` untouched and reports the directory as damaged.
  if (status != UNZ_END_OF_LIST_OF_FILE) {
    *error = FileLabel(pack) + "damaged zip directory";
    return false;
  }
  *entries = std::move(found);
  return true;
}

// The pack has one password for all its entries: an encrypted entry
// needs it, a plain one must be read without.
bool PasswordFits(const std::string& pack, const EntryInfo& entry, const char* password,
                  std::string* error) {
  if (entry.encrypted && password == nullptr) {
    *error = FileLabel(pack) + DisplayName(entry) + " is encrypted: give its password with --password";
    return false;
  }
  if (!entry.encrypted && password != nullptr) {
    *error = FileLabel(pack) + DisplayName(entry) + " is not encrypted: leave out --password";
    return false;
  }
  return true;
}

// Reads an entry through PackArchive and proves it with its CRC-32: a
// wrong password either fails to inflate or gives other bytes.
bool ReadEntry(VRN::PackArchive& archive, const std::string& pack, const EntryInfo& entry,
               std::string* bytes, std::string* error) {
  // A zero-size entry is not read at all; crc32 over no bytes gives 0, so it still passes only
  // when its stored CRC is 0.
  std::string data(entry.size, '\0');
  const bool read = entry.size == 0 ||
                    archive.Read(entry.name.c_str(), &data[0], entry.size) == entry.size;
  const unsigned long crc =
      crc32(0L, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size()));
  // Both checks are needed: a short read fails on its own, and a full read whose CRC differs, such
  // as one decrypted with another password, fails as well.
  if (read && crc == entry.crc) {
    *bytes = std::move(data);
    return true;
  }
  *error = FileLabel(pack) + (entry.encrypted ? "wrong password for " : "damaged entry ") +
           DisplayName(entry);
  return false;
}

// mode is VRN::PACK_READ or VRN::PACK_ADD; on any failure the result is null and `error` names the
// pack.
VRN::PackArchivePtr OpenPack(const std::string& pack, const char* password, int mode,
                             std::string* error) {
  VRN::PackArchivePtr archive(VRN::CreatePackArchive());
  if (archive == nullptr || !archive->Open(pack.c_str(), password, mode)) {
    *error = FileLabel(pack) + "cannot open the pack";
    return nullptr;
  }
  return archive;
}

const EntryInfo* FindEntry(const std::vector<EntryInfo>& entries, const std::string& name) {
  // Both sides go through NormalizePackName, so the lookup matches the way PackArchive names
  // entries; the first match in directory order wins.
  const std::string wanted = VRN::NormalizePackName(name.c_str());
  for (const EntryInfo& entry : entries) {
    if (VRN::NormalizePackName(entry.name.c_str()) == wanted) return &entry;
  }
  return nullptr;
}

std::string ListingLine(const EntryInfo& entry) {
  char numbers[32];
  // Size right-aligned in ten columns, CRC as eight zero-padded hex digits: size 1234 with CRC
  // 0xabc gives "      1234  00000abc  " before the name.
  std::snprintf(numbers, sizeof numbers, "%10lu  %08lx  ", entry.size, entry.crc);
  return numbers + DisplayName(entry) + "\n";
}

}  // namespace

// Every entry is password-checked, read and CRC-verified before anything is written, so a listing
// is either complete and proven or absent, with only the first error reported.
int RunArchiveList(const Arguments& arguments) {
  const std::string& pack = arguments.positionals[0];
  const char* password = arguments.Option("--password");
  std::vector<EntryInfo> entries;
  std::string error;
  if (!ListEntries(pack, &entries, &error)) return Fail(error);
  VRN::PackArchivePtr archive = OpenPack(pack, password, VRN::PACK_READ, &error);
  if (archive == nullptr) return Fail(error);
  std::string listing;
  for (const EntryInfo& entry : entries) {
    std::string bytes;
    // PasswordFits runs first so a missing or surplus --password is reported as such instead of as
    // a wrong password or a damaged entry.
    if (!PasswordFits(pack, entry, password, &error) ||
        !ReadEntry(*archive, pack, entry, &bytes, &error)) {
      return Fail(error);
    }
    listing += ListingLine(entry);
  }
  WriteText(listing);
  return EXIT_CLEAN;
}

int RunArchiveCat(const Arguments& arguments) {
  const std::string& pack = arguments.positionals[0];
  const std::string& name = arguments.positionals[1];
  const char* password = arguments.Option("--password");
  std::vector<EntryInfo> entries;
  std::string error;
  if (!ListEntries(pack, &entries, &error)) return Fail(error);
  const EntryInfo* entry = FindEntry(entries, name);
  if (entry == nullptr) return Fail(FileLabel(pack) + "no entry " + AnsiToUtf8(name));
  if (!PasswordFits(pack, *entry, password, &error)) return Fail(error);
  VRN::PackArchivePtr archive = OpenPack(pack, password, VRN::PACK_READ, &error);
  if (archive == nullptr) return Fail(error);
  std::string bytes;
  if (!ReadEntry(*archive, pack, *entry, &bytes, &error)) return Fail(error);
  WriteBytes(bytes);
  return EXIT_CLEAN;
}

// Steps run in order: list the pack, prove the password, refuse a duplicate name, read and refuse
// an empty file, then add; nothing is written until every check has passed.
int RunArchiveAdd(const Arguments& arguments) {
  const std::string& pack = arguments.positionals[0];
  const std::string& name = arguments.positionals[1];
  const std::string& file = arguments.positionals[2];
  const char* password = arguments.Option("--password");
  std::vector<EntryInfo> entries;
  std::string error;
  if (!ListEntries(pack, &entries, &error)) return Fail(error);
  // An empty pack has no entry to prove a password against, so any --password, or none, is taken
  // for the new entry.
  if (!entries.empty()) {
    // The new entry gets the pack's password: prove it on a present entry.
    VRN::PackArchivePtr reader = OpenPack(pack, password, VRN::PACK_READ, &error);
    std::string bytes;
    if (reader == nullptr || !PasswordFits(pack, entries.front(), password, &error) ||
        !ReadEntry(*reader, pack, entries.front(), &bytes, &error)) {
      return Fail(error);
    }
  }
  // Compared through NormalizePackName, so a name differing from a present one only in what that
  // function evens out is refused too.
  if (const EntryInfo* present = FindEntry(entries, name)) {
    return Fail(FileLabel(pack) + "already has an entry " + DisplayName(*present));
  }
  std::string bytes;
  if (!ReadWholeFile(file, &bytes, &error)) return Fail(error);
  if (bytes.empty()) return Fail(FileLabel(file) + "empty: a pack entry holds at least one byte");
  VRN::PackArchivePtr writer = OpenPack(pack, password, VRN::PACK_ADD, &error);
  if (writer == nullptr) return Fail(error);
  const bool added = writer->AddData(name.c_str(), bytes.data(), bytes.size()) != 0;
  // Close() is evaluated first so the pack is always closed, even when AddData failed.
  if (!writer->Close() || !added) {
    return Fail(FileLabel(pack) + "cannot add " + AnsiToUtf8(name));
  }
  return EXIT_CLEAN;
}

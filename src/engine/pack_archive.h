// Engine packs: standard zip archives whose entries are deflated and, when
// the pack has a password, protected with the traditional PKWARE
// encryption. PackArchive reads a pack from disk or from memory, creates new
// packs and adds entries to existing ones; the zip work itself is minizip's,
// the object adds a name index so that repeated lookups go straight to their
// entry.
#pragma once

#include <windows.h>

#include <map>
#include <memory>
#include <string>

#include <minizip/unzip.h>
#include <minizip/zip.h>

namespace VRN {

// The form in which entry names are compared: '/' becomes '\' and ASCII
// letters are upper-cased. The second byte of a double-byte character of
// the system code page is left as it is: it is not a letter.
std::string NormalizePackName(const char* name);

// Normalised entry name to its position in a pack's central directory.
using PackIndex = std::map<std::string, unsigned long>;

// Moves reader to the entry whose normalised name is wanted: straight to its
// position in index when known, else entry by entry from the first, noting
// every entry passed. An indexed position that holds another entry (the pack
// was replaced on disk) makes the index start afresh. False when the pack
// does not hold the entry.
bool FindPackEntry(unzFile reader, PackIndex& index, const std::string& wanted);

// Opens reader's current entry for reading. The password (none when null
// or empty) is used only for an entry stored encrypted.
bool OpenPackEntry(unzFile reader, const char* password);

// Modes of PackArchive::Open.
constexpr int PACK_READ = 0;    // an existing pack, for reading
constexpr int PACK_CREATE = 1;  // a new pack (an existing file is replaced)
constexpr int PACK_ADD = 2;     // an existing pack, for adding entries after the present ones

class PackArchive {
 public:
  PackArchive() = default;
  // Closes whatever is open (a pack being written is finished).
  virtual ~PackArchive();
  PackArchive(const PackArchive&) = delete;
  PackArchive& operator=(const PackArchive&) = delete;

  // Destroys the object.
  virtual void Release();
  // Reads a pack held in memory; the block is not copied and must stay valid
  // until the pack is closed. The path becomes "PackMemory". 1 or 0.
  virtual int OpenMemory(const void* data, unsigned long size, const char* password);
  // Opens the pack at path in one of the PACK_ modes, with password (none
  // when missing or empty). Whatever was open is closed first. 1 or 0.
  virtual int Open(const char* path, const char* password, int mode);
  // Answers 1; kept so that the operations after it keep their places.
  virtual int ReservedSuccess();
  // Finishes a pack being written (central directory and the archive
  // comment) or closes a pack being read. 1, or 0 when that failed.
  virtual int Close();
  // Whether the entry is present and opens with the pack's password.
  virtual int Exists(const char* name);
  // The entry's CRC-32, or 0.
  virtual unsigned long GetCrc(const char* name);
  // The entry's uncompressed size, or 0.
  virtual unsigned long GetSize(const char* name);
  // Answers 0; kept so that the operations after it keep their places.
  virtual int ReservedZero();
  // Reads min(count, entry size) bytes of the entry into buffer; returns that
  // number when all of it was delivered, else 0.
  virtual unsigned long Read(const char* name, void* buffer, unsigned long count);
  // Adds the whole file at sourcePath as an entry called name. 1 or 0.
  virtual int AddFile(const char* name, const char* sourcePath);
  // Adds size bytes of data as an entry called name, stored under the name
  // as given; a name whose normalised form is already in the pack is
  // refused. 1 or 0.
  virtual int AddData(const char* name, const void* data, unsigned long size);
  // Answers an empty text; kept so that the operations before it keep their places.
  virtual const char* ReservedText();

  // The pack's path, "PackMemory" for a pack in memory, or empty.
  const char* Path() const { return path_; }

  // Where OpenMemory reads from.
  struct MemoryStream {
    const unsigned char* data = nullptr;
    unsigned long size = 0;
    unsigned long position = 0;
  };

 private:
  bool FindEntry(const std::string& wanted);
  bool OpenEntry();
  bool IndexEntries(const char* path);

  unzFile reader_ = nullptr;
  zipFile writer_ = nullptr;
  char path_[MAX_PATH] = "";
  char password_[MAX_PATH] = "";
  // Normalised entry name to its position in the central directory
  // (reading) or to its number among the entries (writing).
  PackIndex index_;
  MemoryStream memory_;
};

// Opens the zip pack at path for reading, through a read buffer of its own.
// minizip reads headers a few bytes at a time, and a damaged header (an
// extra field claimed to run far past the end of the file) makes it read
// and seek tens of thousands of times per entry: from the file itself that
// took seconds per lookup, from the buffer it takes no time. Null when the
// file cannot be opened or is not a zip archive; close with unzClose.
unzFile OpenPackFile(const char* path);

// A new PackArchive, or null when memory runs out.
PackArchive* CreatePackArchive();

// Releases a PackArchive when it goes out of scope.
struct PackArchiveRelease {
  void operator()(PackArchive* pack) const { pack->Release(); }
};
using PackArchivePtr = std::unique_ptr<PackArchive, PackArchiveRelease>;

// zlib's one-call uncompress: the number of bytes written to dest, or 0 when
// the data does not uncompress into destSize bytes.
unsigned long UncompressBuffer(void* dest, unsigned long destSize, const void* src,
                               unsigned long srcSize);

}  // namespace VRN

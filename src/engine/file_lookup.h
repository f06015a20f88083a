// File lookup by name: a name is looked for first on local disk, relative to
// the engine working directory, then inside the attached zip packs in the
// order they were attached, so loose files take precedence over packed ones.
// The pack list, the pack indexes and the FindWorkFile search are
// process-wide and unguarded: they belong to the UI thread.
#pragma once

#include <memory>

namespace VRN {

// Resolves name against the working directory into out (outLen bytes with
// the terminating zero). A name that starts with '\' or '/' or has ':' as
// its second character is taken as it is; any other name is appended to the
// working directory with one '\' between them (it stays relative when the
// working directory is empty). Every '/' becomes '\'. Returns out, or null
// when name or out is missing or the result does not fit (refused rather
// than cut, so that a cut name never opens another file).
char* ResolveWorkPath(const char* name, char* out, int outLen);

// The whole file called name: from local disk, or, when it is not there and
// neither localOnly is set nor name is absolute, from the attached packs.
// The buffer holds exactly the file's bytes (an empty file gives a buffer of
// size 0) and belongs to the caller, who frees it with FreeFileData. outSize
// (when given) receives the size, 0 when the result is null. A missing or
// empty name gives null silently; other failures log one line.
void* LoadFile(const char* name, unsigned long* outSize = nullptr, int localOnly = 0);

// The entry called name from the attached packs, compared with '/' and '\'
// alike and ASCII letters without regard to case. With packPath (not empty)
// only the attached pack at that path is searched. The first pack that holds
// the name decides: when it cannot deliver the entry (a wrong password, say)
// the result is null and later packs are not tried. Buffer and outSize as
// for LoadFile.
void* LoadFromPacks(const char* name, unsigned long* outSize = nullptr,
                    const char* packPath = nullptr);

// Adds the zip pack at packPath to the end of the search list, its entries
// read with password (none when missing or empty). With openOnDemand the pack
// is not kept open: each lookup that reaches it opens and closes it. Returns
// 0 for a missing or empty path, a pack already attached (which stays as it
// was), a file that is not a zip archive, and a path or password longer than
// 255 characters; else 1.
int AttachPack(const char* packPath, const char* password = nullptr, int openOnDemand = 0);

// Closes the attached pack at packPath. Without remove it stays in the list,
// with its password and index, and is opened on demand from then on; with
// remove it leaves the list. 0 when no attached pack has that path.
int DetachPack(const char* packPath, int remove = 0);

// Closes and removes every attached pack. Always 1.
int DetachAllPacks();

// Frees a buffer of LoadFile, LoadFromPacks or ReadDiskFile; null is ignored.
void FreeFileData(void* buffer);

// Frees a file buffer when it goes out of scope.
struct FileDataFree {
  void operator()(void* buffer) const { FreeFileData(buffer); }
};
using FileData = std::unique_ptr<void, FileDataFree>;

// The whole file at path as it is given (not resolved, never from a pack),
// in a buffer for FreeFileData; outSize as for LoadFile. Null, silently,
// when it cannot be read whole; a file of 4 GiB or more is refused.
void* ReadDiskFile(const char* path, unsigned long* outSize = nullptr);

// Whether path (as it is given) names a file; a folder is no file.
bool FileExists(const char* path);

// With a pattern (resolved with ResolveWorkPath): starts a new search,
// ending any search still open. Without: continues the current one. Returns
// the bare name of the next matching file (directories are skipped), valid
// until the next call; at the end of the matches the search is closed and
// the result is null. There is one search per process.
const char* FindWorkFile(const char* pattern);

}  // namespace VRN

// Looks up the last entry of a pack of 10,000 small entries: once with the
// pack's index still empty (the whole central directory is scanned), then
// with the index warm (straight to the entry), and reads the same bytes
// from a loose file. Each figure is the best of several repetitions; the
// last line compares the warm lookup with the loose read.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "big_game_list.h"
#include "engine/file_lookup.h"
#include "engine/pack_archive.h"
#include "engine/paths.h"

namespace {

constexpr int kEntries = 10000;
constexpr int kEntrySize = 64;
constexpr int kColdRuns = 7;
constexpr int kWarmRuns = 500;
const char kPassword[] = "kimqziggdjrg";
const char kPack[] = "bench.skin";
const char kLooseDir[] = "loose";

std::string EntryName(int i) {
  char name[32];
  std::snprintf(name, sizeof name, "Skins/entry%05d.txt", i);
  return name;
}

std::string EntryBytes(int i) {
  std::string bytes = "entry " + std::to_string(i) + " ";
  bytes.resize(kEntrySize, 'x');
  return bytes;
}

double Microseconds(const LARGE_INTEGER& from, const LARGE_INTEGER& to) {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  return static_cast<double>(to.QuadPart - from.QuadPart) * 1e6 /
         static_cast<double>(frequency.QuadPart);
}

// The time of one LoadFile of name, or -1 when it does not give the bytes.
double TimeLoad(const std::string& name, const std::string& expected) {
  LARGE_INTEGER start;
  LARGE_INTEGER end;
  unsigned long size = 0;
  QueryPerformanceCounter(&start);
  void* data = VRN::LoadFile(name.c_str(), &size);
  QueryPerformanceCounter(&end);
  const bool right = data != nullptr && std::string(static_cast<char*>(data), size) == expected;
  VRN::FreeFileData(data);
  return right ? Microseconds(start, end) : -1;
}

bool WriteFixtures(const std::string& dir) {
  VRN::PackArchivePtr pack(VRN::CreatePackArchive());
  if (!pack || !pack->Open((dir + "\\" + kPack).c_str(), kPassword, VRN::PACK_CREATE)) return false;
  for (int i = 0; i < kEntries; ++i) {
    const std::string bytes = EntryBytes(i);
    if (!pack->AddData(EntryName(i).c_str(), bytes.data(), bytes.size())) return false;
  }
  if (!pack->Close()) return false;

  const std::string looseDir = dir + "\\" + kLooseDir;
  CreateDirectoryA(looseDir.c_str(), nullptr);
  return WriteFileBytes(looseDir + "\\entry.txt", EntryBytes(kEntries - 1));
}

void RemoveFixtures(const std::string& dir) {
  DeleteFileA((dir + "\\" + kLooseDir + "\\entry.txt").c_str());
  RemoveDirectoryA((dir + "\\" + kLooseDir).c_str());
  DeleteFileA((dir + "\\" + kPack).c_str());
  RemoveDirectoryA(dir.c_str());
}

}  // namespace

int main() {
  char temp[MAX_PATH] = "";
  GetTempPathA(sizeof temp, temp);
  const std::string dir =
      std::string(temp) + "lookup_bench-" + std::to_string(GetCurrentProcessId());
  CreateDirectoryA(dir.c_str(), nullptr);
  if (!VRN::SetWorkDir(dir.c_str()) || !WriteFixtures(dir)) {
    std::printf("cannot write the pack\n");
    RemoveFixtures(dir);
    return 1;
  }

  const std::string last = EntryName(kEntries - 1);
  const std::string expected = EntryBytes(kEntries - 1);
  double cold = 1e30;
  double warm = 1e30;
  double loose = 1e30;
  bool right = true;
  for (int run = 0; run < kColdRuns && right; ++run) {
    // A fresh entry in the pack list starts with an empty index.
    right = VRN::AttachPack(kPack, kPassword) == 1;
    const double first = right ? TimeLoad(last, expected) : -1;
    right = right && first >= 0;
    cold = std::min(cold, first);
    for (int i = 0; i < kWarmRuns / kColdRuns && right; ++i) {
      const double again = TimeLoad(last, expected);
      right = again >= 0;
      warm = std::min(warm, again);
    }
    VRN::DetachPack(kPack, 1);
  }
  const std::string looseName = std::string(kLooseDir) + "\\entry.txt";
  for (int i = 0; i < kWarmRuns && right; ++i) {
    const double once = TimeLoad(looseName, expected);
    right = once >= 0;
    loose = std::min(loose, once);
  }
  VRN::DetachAllPacks();
  RemoveFixtures(dir);
  if (!right) {
    std::printf("a lookup did not give the entry's bytes\n");
    return 1;
  }

  std::printf("pack: %d entries of %d bytes, last entry looked up with LoadFile\n", kEntries,
              kEntrySize);
  std::printf("cold index: %.1f us\n", cold);
  std::printf("warm index: %.1f us\n", warm);
  std::printf("loose file: %.1f us\n", loose);
  std::printf("cold/warm speed-up: %.0fx\n", cold / warm);
  std::printf("warm/loose ratio: %.2f\n", warm / loose);
  return 0;
}

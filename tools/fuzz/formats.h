// The file formats the panel reads, each with its seed files, the tokens
// its mutations insert and the way the panel reads it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "mutator.h"

namespace fuzz {

// One file of an input, written under its name into the work folder.
struct Part {
  std::string name;
  std::string bytes;
};
using Input = std::vector<Part>;

struct Format {
  std::string name;
  Dictionary dictionary;
  std::vector<Input> seeds;
  // Applied after the byte mutations (re-packing a game-list text, fixing
  // PNG checksums some of the time); may be empty.
  std::function<void(Input&, Rng&)> finish;
  // Feeds the input, already written to the work folder, to the panel's
  // readers.
  std::function<void(const Input&)> read;
  // Run only when asked for by name (the fuzzer's own check).
  bool onRequest = false;
};

// Every format, with seeds made here and those found in the sample lobby
// folder (which may be empty or missing). workDir is the folder inputs are
// written to; it becomes the engine's working directory and the process's
// current directory.
// Last comes "selfcheck", run only on request: its inputs fail in turn
// with an access violation, a stack overflow, a hang and an escaping C++
// exception, proving that each is caught and recorded.
std::vector<Format> MakeFormats(const std::string& lobbyDir, const std::string& workDir);

// Input `index` of the run with this seed.
Input MakeInput(const Format& format, uint64_t runSeed, uint64_t index);

// Writes the parts into folder; false when one could not be written.
bool WriteInput(const Input& input, const std::string& folder, const std::string& prefix = "");

}  // namespace fuzz

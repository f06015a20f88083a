// Mutations of the fuzzer: each input is a few byte-level changes to one of
// a format's seed files, drawn from a generator seeded by (run seed, format,
// input number), so any input can be made again from those three.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fuzz {

// splitmix64: small, fast and good enough to spread mutations.
class Rng {
 public:
  explicit Rng(uint64_t seed) : state_(seed) {}
  uint64_t Next();
  // A number below bound (0 when bound is 0).
  size_t Below(size_t bound) { return bound == 0 ? 0 : static_cast<size_t>(Next() % bound); }
  // True once in `in` draws.
  bool OneIn(size_t in) { return Below(in) == 0; }

 private:
  uint64_t state_;
};

// The generator of input `index` of a run.
Rng InputRng(uint64_t runSeed, const std::string& format, uint64_t index);

// What a format adds to the byte mutations.
struct Dictionary {
  std::vector<std::string> tokens;  // inserted whole: names, markers, signatures
  bool xml = false;                 // also nesting, numbers and GBK lead bytes in text
};

// Inputs never grow past this many bytes.
constexpr size_t MAX_INPUT_BYTES = 2 * 1024 * 1024;

// Applies one to a few mutations to bytes.
void Mutate(std::string& bytes, const Dictionary& dictionary, Rng& rng);

// Tokens every XML format shares: markup, entities, the declaration,
// numbers at the 32-bit limits and GBK lead bytes without their trail byte.
std::vector<std::string> XmlTokens();

}  // namespace fuzz

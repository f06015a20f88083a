#include "gamelist/block_pool.h"

#include <cstddef>

namespace gamelist {
namespace {

constexpr size_t GRAIN = POOL_ALIGNMENT;
constexpr size_t LARGEST_POOLED = 256;
constexpr size_t CLASS_COUNT = LARGEST_POOLED / GRAIN;
constexpr size_t CHUNK_BYTES = 64 * 1024;

struct FreeBlock {
  FreeBlock* next;
};

// The chunk's link sits at its start; blocks follow, GRAIN-aligned.
struct Chunk {
  Chunk* next;
  alignas(GRAIN) unsigned char blocks[1];
};
constexpr size_t CHUNK_HEADER = offsetof(Chunk, blocks);

// Trivially destructible on purpose: a block may be freed while the
// module's statics are being destroyed, and the pool must still work then.
struct Pool {
  FreeBlock* freeLists[CLASS_COUNT];
  Chunk* chunks;
  unsigned char* next;  // uncarved part of the newest chunk
  unsigned char* end;
  size_t inUse;

  void* Allocate(size_t size);
  void Free(void* block, size_t size) noexcept;
  void ReleaseIfUnused() noexcept;
};

Pool g_pool = {};

size_t ClassOf(size_t size) { return size == 0 ? 0 : (size - 1) / GRAIN; }

void* Pool::Allocate(size_t size) {
  if (size > LARGEST_POOLED) {
    void* block = ::operator new(size);
    ++inUse;
    return block;
  }
  const size_t sizeClass = ClassOf(size);
  if (FreeBlock* block = freeLists[sizeClass]) {
    freeLists[sizeClass] = block->next;
    ++inUse;
    return block;
  }
  const size_t bytes = (sizeClass + 1) * GRAIN;
  if (static_cast<size_t>(end - next) < bytes) {
    // The tail of the old chunk, if any, is too small for this class and
    // stays unused.
    auto* chunk = static_cast<Chunk*>(::operator new(CHUNK_BYTES));
    chunk->next = chunks;
    chunks = chunk;
    next = reinterpret_cast<unsigned char*>(chunk) + CHUNK_HEADER;
    end = reinterpret_cast<unsigned char*>(chunk) + CHUNK_BYTES;
  }
  void* block = next;
  next += bytes;
  ++inUse;
  return block;
}

void Pool::Free(void* block, size_t size) noexcept {
  if (block == nullptr) return;
  --inUse;
  if (size > LARGEST_POOLED) {
    ::operator delete(block);
    return;
  }
  const size_t sizeClass = ClassOf(size);
  auto* freed = static_cast<FreeBlock*>(block);
  freed->next = freeLists[sizeClass];
  freeLists[sizeClass] = freed;
}

void Pool::ReleaseIfUnused() noexcept {
  if (inUse != 0) return;
  while (chunks != nullptr) {
    Chunk* chunk = chunks;
    chunks = chunk->next;
    ::operator delete(chunk);
  }
  *this = Pool{};
}

// Gives the chunks back when the module unloads, unless something still
// holds a block (a host's copy of a text, say): then they stay.
struct PoolRelease {
  ~PoolRelease() { g_pool.ReleaseIfUnused(); }
} g_release;

}  // namespace

void* PoolAllocate(size_t size) { return g_pool.Allocate(size); }

void PoolFree(void* block, size_t size) noexcept { g_pool.Free(block, size); }

size_t PoolBlocksInUse() { return g_pool.inUse; }

}  // namespace gamelist

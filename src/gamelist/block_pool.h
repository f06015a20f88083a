// Small blocks for the game list's many little objects: texts, records,
// rows, table entries and child lists. A large list makes hundreds of
// thousands of them, and a call to the system heap costs about 100 ns under
// Wine; the pool hands out a freed block of the same size class again, or
// carves a new one from a 64 KiB chunk.
//
// Like the rest of the data model the pool belongs to the UI thread: it
// takes no lock. Chunks stay with the pool for reuse; they go back to the
// system when the module unloads with no block in use.
#pragma once

#include <cstddef>
#include <new>

namespace gamelist {

// Blocks are aligned to this; no type of the data model needs more.
constexpr size_t POOL_ALIGNMENT = 8;

// A block of at least `size` bytes, aligned to POOL_ALIGNMENT; throws
// std::bad_alloc when memory runs out.
void* PoolAllocate(size_t size);
// Gives back a block from PoolAllocate; `size` is the size asked for.
void PoolFree(void* block, size_t size) noexcept;

// Blocks currently handed out, for tests that check nothing is lost.
size_t PoolBlocksInUse();

// Class-wide allocation from the pool: `delete` through a virtual destructor
// passes the size of the object's own class.
struct PoolAllocated {
  static void* operator new(size_t size) { return PoolAllocate(size); }
  static void operator delete(void* block, size_t size) noexcept { PoolFree(block, size); }
};

// The pool as a standard allocator, for containers of the data model.
template <typename T>
struct PoolAllocator {
  static_assert(alignof(T) <= POOL_ALIGNMENT, "pool blocks are not aligned for this type");
  using value_type = T;

  PoolAllocator() = default;
  template <typename U>
  PoolAllocator(const PoolAllocator<U>&) noexcept {}

  T* allocate(size_t count) {
    if (count > static_cast<size_t>(-1) / sizeof(T)) throw std::bad_alloc();
    return static_cast<T*>(PoolAllocate(count * sizeof(T)));
  }
  void deallocate(T* block, size_t count) noexcept { PoolFree(block, count * sizeof(T)); }

  template <typename U>
  bool operator==(const PoolAllocator<U>&) const noexcept {
    return true;
  }
  template <typename U>
  bool operator!=(const PoolAllocator<U>&) const noexcept {
    return false;
  }
};

}  // namespace gamelist

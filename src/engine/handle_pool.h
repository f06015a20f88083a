// A fixed number of slots that own objects and hand out small integer
// handles for them. Handles start at 1, so 0 always means "none"; a freed
// slot is found again by a search that starts at the lowest freed handle.
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <vector>

namespace VRN {

template <typename T>
class HandlePool {
 public:
  HandlePool() = default;
  HandlePool(const HandlePool&) = delete;
  HandlePool& operator=(const HandlePool&) = delete;

  // Makes the slots (slot 0 stays unused). False when memory runs out; the
  // pool then has no slots.
  bool Create(size_t slots) {
    Release();
    try {
      objects_.resize(slots);
    } catch (const std::bad_alloc&) {
      objects_.clear();
      return false;
    }
    return true;
  }

  // Destroys every object and gives up the slots.
  void Release() {
    objects_.clear();
    objects_.shrink_to_fit();
    count_ = 0;
    next_ = 1;
  }

  bool Created() const { return !objects_.empty(); }

  // Takes object into a free slot and returns its handle; 0 (and the object
  // destroyed) when object is null or every slot is used.
  unsigned Add(std::unique_ptr<T> object) {
    if (object == nullptr || objects_.size() < 2) return 0;
    for (size_t tried = 1; tried < objects_.size(); ++tried) {
      const size_t slot = next_;
      next_ = next_ + 1 < objects_.size() ? next_ + 1 : 1;
      if (objects_[slot] != nullptr) continue;
      objects_[slot] = std::move(object);
      ++count_;
      return static_cast<unsigned>(slot);
    }
    return 0;
  }

  // The object of handle, or null.
  T* Get(unsigned handle) const {
    return handle != 0 && handle < objects_.size() ? objects_[handle].get() : nullptr;
  }

  // Gives the object of handle back to the caller and frees its slot.
  std::unique_ptr<T> Remove(unsigned handle) {
    if (Get(handle) == nullptr) return nullptr;
    --count_;
    if (handle < next_) next_ = handle;
    return std::move(objects_[handle]);
  }

  // Objects held.
  size_t Count() const { return count_; }

 private:
  std::vector<std::unique_ptr<T>> objects_;
  size_t count_ = 0;
  size_t next_ = 1;  // where the search for a free slot starts
};

}  // namespace VRN

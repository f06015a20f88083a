// The one exception the engine raises itself: a buffer of its own that
// cannot grow. Callers at the module's boundary catch it.
#pragma once

#include <exception>

namespace plum {
namespace memory {

class memory_exception : public std::exception {
 public:
  // The code the engine gives when its message buffer cannot grow.
  static constexpr int BUFFER_GROWTH = 4;

  explicit memory_exception(int code) : code_(code) {}
  int code() const { return code_; }
  const char* what() const noexcept override { return "plum::memory::memory_exception"; }

 private:
  int code_;
};

}  // namespace memory
}  // namespace plum

// The boundary of the operations a host calls: no C++ exception crosses it.
#pragma once

#include <exception>

namespace gamelist {

// The exception machinery keeps a block per thread that it allocates on
// the thread's first throw; were that the throw of std::bad_alloc, there
// would be no memory for it and the runtime would abort the host. Asking
// for it before each operation takes it while memory is there.
inline void TakeExceptionState() noexcept {
  // Volatile: the query is pure and would otherwise be dropped.
  volatile int inFlight = std::uncaught_exceptions();
  static_cast<void>(inFlight);
}

// Runs an operation the host called. The data code throws nothing but
// std::bad_alloc (and std::length_error for absurd sizes); either gives the
// operation's failure value, after the operation undid what it had begun.
template <typename Result, typename Operation>
Result HostCall(Result failed, Operation operation) noexcept {
  TakeExceptionState();
  try {
    return operation();
  } catch (...) {
    return failed;
  }
}

template <typename Operation>
void HostCall(Operation operation) noexcept {
  TakeExceptionState();
  try {
    operation();
  } catch (...) {
  }
}

}  // namespace gamelist

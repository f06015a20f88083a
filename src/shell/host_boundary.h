// Every call that the host makes into the panel (the exports and the slots
// of the panel interface) runs through HostCall: the host is not built to
// receive C++ exceptions, so whatever a call throws (the engine's memory
// exception, an allocation failure) ends here and the host receives the
// call's failure value instead.
#pragma once

template <typename Result, typename Body>
Result HostCall(Result failure, Body&& body) noexcept {
  try {
    return body();
  } catch (...) {
    return failure;
  }
}

template <typename Body>
void HostCall(Body&& body) noexcept {
  try {
    body();
  } catch (...) {
  }
}

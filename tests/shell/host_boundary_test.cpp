// The boundary that every export and slot runs behind: what a call throws
// ends there and the host receives the call's failure value.
#include "shell/host_boundary.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

#include "engine/memory_exception.h"

namespace {

TEST(HostBoundaryTest, AResultPassesThrough) {
  EXPECT_EQ(7, HostCall(0, [] { return 7; }));
  int x = 0;
  EXPECT_EQ(&x, HostCall<int*>(nullptr, [&] { return &x; }));
}

TEST(HostBoundaryTest, WhatACallThrowsBecomesItsFailureValue) {
  EXPECT_EQ(0, HostCall(0, []() -> int { throw std::bad_alloc(); }));
  EXPECT_EQ(1, HostCall(1, []() -> int { throw plum::memory::memory_exception(4); }));
  EXPECT_EQ(nullptr, HostCall<void*>(nullptr, []() -> void* { throw std::runtime_error("x"); }));
  EXPECT_EQ(-1, HostCall(-1, []() -> int { throw 42; }));
}

TEST(HostBoundaryTest, ACallWithoutResultEndsQuietly) {
  int steps = 0;
  HostCall([&] {
    ++steps;
    throw std::bad_alloc();
  });
  EXPECT_EQ(1, steps);
}

}  // namespace

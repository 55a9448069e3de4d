// The processor check that picks the endgame solver's second build.

#include <gtest/gtest.h>

#include "platform/cpu.h"

namespace orv {
namespace {

// GCC's run-time library knows the level by name; the check must agree with it
// on whatever machine runs the test.
TEST(Cpu, X86_64V3AsTheCompilersLibrarySeesIt) {
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
  __builtin_cpu_init();
  EXPECT_EQ(CpuHasX86_64V3(), __builtin_cpu_supports("x86-64-v3") != 0);
#else
  GTEST_SKIP() << "no reference check with this compiler";
#endif
}

}  // namespace
}  // namespace orv

#include "platform/cpu.h"

#if defined(__x86_64__)
#include <cpuid.h>
#endif

namespace orv {

bool CpuHasX86_64V3() {
#if defined(__x86_64__)
  // AVX, AVX2, BMI1, BMI2 and FMA as the compiler's run-time library sees them
  // (with the operating system's saving of the vector registers); the rest
  // straight from the processor's feature bits.
  __builtin_cpu_init();
  if (!__builtin_cpu_supports("avx2") || !__builtin_cpu_supports("bmi") ||
      !__builtin_cpu_supports("bmi2") || !__builtin_cpu_supports("fma")) {
    return false;
  }
  unsigned a, b, c, d;
  if (!__get_cpuid(1, &a, &b, &c, &d)) return false;
  const bool movbe = c >> 22 & 1, f16c = c >> 29 & 1;
  if (!__get_cpuid(0x80000001, &a, &b, &c, &d)) return false;
  const bool lzcnt = c >> 5 & 1;
  return movbe && f16c && lzcnt;
#else
  return false;
#endif
}

}  // namespace orv

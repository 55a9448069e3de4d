#pragma once
// What the processor the program runs on can do, for code built in two forms.

// Code built in two forms includes its second form between ORV_V3_BEGIN and
// ORV_V3_END, where every function is built for the x86-64-v3 level, when
// ORV_V3_BUILD is 1: on x86-64 with GCC or clang (which defines __GNUC__
// too), at any -march level. It runs only where CpuHasX86_64V3() is true.
#if defined(__x86_64__) && defined(__GNUC__)
#define ORV_V3_BUILD 1
#else
#define ORV_V3_BUILD 0
#endif
// A _Pragma takes one string literal, which the formatter must not split.
// clang-format off
#if defined(__clang__)
#define ORV_V3_BEGIN _Pragma("clang attribute push(__attribute__((target(\"arch=x86-64-v3\"))), apply_to = function)")
#define ORV_V3_END _Pragma("clang attribute pop")
#else
#define ORV_V3_BEGIN _Pragma("GCC push_options") _Pragma("GCC target(\"arch=x86-64-v3\")")
#define ORV_V3_END _Pragma("GCC pop_options")
#endif
// clang-format on

namespace orv {

// True when the processor and the operating system support the x86-64-v3
// level (AVX, AVX2, BMI1, BMI2, F16C, FMA, LZCNT, MOVBE); false elsewhere.
bool CpuHasX86_64V3();

}  // namespace orv

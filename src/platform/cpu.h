#pragma once
// What the processor the program runs on can do, for code built in two forms.

namespace orv {

// True when the processor and the operating system support the x86-64-v3
// level (AVX, AVX2, BMI1, BMI2, F16C, FMA, LZCNT, MOVBE); false elsewhere.
bool CpuHasX86_64V3();

}  // namespace orv

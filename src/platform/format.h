#pragma once
// Number formats of the files and the screen: right-aligned in a field of at
// least `width` characters (widening when longer), reals in fixed notation
// rounded to nearest.

#include <string>

namespace orv {

std::string FormatInt(long long value, int width = 0);
std::string FormatReal(double value, int width, int decimals);
// FormatReal with no field width and a plus sign in front of a positive value
// (match summaries, analysis figures).
std::string FormatSigned(double value, int decimals);

}  // namespace orv

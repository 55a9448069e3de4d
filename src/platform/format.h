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
// A value in discs as the tools print it: signed, two decimals (+1.83,
// -0.50, 0.00).
std::string FormatDiscs(double discs);

// The longest file name that a message quotes in full.
constexpr size_t kMaxQuotedPath = 100;
// `text` cut in the middle to at most `limit` characters ("..." in place of
// the cut): a long file name keeps its start and its end.
std::string ShortenMiddle(const std::string& text, size_t limit = kMaxQuotedPath);

}  // namespace orv

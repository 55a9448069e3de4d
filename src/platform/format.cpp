#include "platform/format.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace orv {

std::string FormatInt(long long value, int width) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%*lld", width, value);
  return buf;
}

namespace {

// True when `value` lies exactly halfway between two numbers with `decimals`
// decimals. Such a value is a dyadic fraction whose decimal expansion ends
// right after the deciding 5, so 25 extra digits show it exactly, while any
// other double differs from a halfway point long before that.
bool ExactlyHalfway(double value, int decimals) {
  char buf[512];
  std::snprintf(buf, sizeof buf, "%.*f", decimals + 25, std::fabs(value));
  const char* point = std::strchr(buf, '.');
  if (!point) return false;
  const char* rest = point + 1 + decimals;
  if (*rest != '5') return false;
  for (const char* p = rest + 1; *p; ++p)
    if (*p != '0') return false;
  return true;
}

}  // namespace

std::string FormatReal(double value, int width, int decimals) {
  if (decimals < 0) decimals = 0;
  if (decimals > 60) decimals = 60;
  // printf rounds halfway cases to even; the displays round them away from
  // zero (12.5 s shows as 13, 0.125 as 0.13).
  if (std::isfinite(value) && std::fabs(value) < 1e300 && ExactlyHalfway(value, decimals))
    value = std::nextafter(value, value > 0 ? HUGE_VAL : -HUGE_VAL);
  char buf[512];
  std::snprintf(buf, sizeof buf, "%*.*f", width, decimals, value);
  return buf;
}

std::string FormatSigned(double value, int decimals) {
  std::string text = FormatReal(value, 0, decimals);
  if (value > 0) text.insert(text.begin(), '+');
  return text;
}

std::string FormatDiscs(double discs) { return FormatSigned(discs, 2); }

std::string ShortenMiddle(const std::string& text, size_t limit) {
  static const std::string kCut = "...";
  if (text.size() <= limit || limit <= kCut.size()) return text;
  const size_t keep = limit - kCut.size(), head = keep / 2;
  return text.substr(0, head) + kCut + text.substr(text.size() - (keep - head));
}

}  // namespace orv

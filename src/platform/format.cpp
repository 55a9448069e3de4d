#include "platform/format.h"

#include <cstdio>

namespace orv {

std::string FormatInt(long long value, int width) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%*lld", width, value);
  return buf;
}

std::string FormatReal(double value, int width, int decimals) {
  char buf[512];
  std::snprintf(buf, sizeof buf, "%*.*f", width, decimals, value);
  return buf;
}

}  // namespace orv

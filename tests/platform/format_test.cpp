// Number formats: right-aligned in a minimum width, widening when longer,
// reals rounded to nearest with halfway cases away from zero.

#include <gtest/gtest.h>

#include "platform/format.h"

namespace orv {
namespace {

TEST(FormatTest, Integers) {
  EXPECT_EQ(FormatInt(5, 3), "  5");
  EXPECT_EQ(FormatInt(-12, 2), "-12");
  EXPECT_EQ(FormatInt(12345, 3), "12345");
  EXPECT_EQ(FormatInt(7), "7");
  EXPECT_EQ(FormatInt(0, 1), "0");
}

TEST(FormatTest, Reals) {
  struct Case {
    double value;
    int width, decimals;
    const char* text;
  } cases[] = {
      {0, 8, 2, "    0.00"},  // the panel's used time at the start
      {-3.2, 6, 2, " -3.20"},
      {-3.2, 2, 2, "-3.20"},  // widens
      {123456.789, 8, 2, "123456.79"},
      {7.5 * 60, 6, 2, "450.00"},
      {1.0 / 3, 10, 6, "  0.333333"},
      {-0.0049, 0, 2, "-0.00"},
      {12.5, 5, 0, "   13"},  // halfway: away from zero
      {-12.5, 5, 0, "  -13"},
      {0.5, 0, 0, "1"},
      {2.5, 0, 0, "3"},
      {0.125, 0, 2, "0.13"},
      {-0.375, 0, 2, "-0.38"},
      {2.675, 0, 2, "2.67"},  // stored just below the halfway point
      {1.005, 0, 2, "1.00"},
      {0.15, 0, 1, "0.1"},  // 0.1499999...
      {17.004999, 10, 6, " 17.004999"},
      {-1234.00005, 12, 4, "  -1234.0001"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FormatReal(c.value, c.width, c.decimals), c.text)
        << c.value << " width " << c.width << " decimals " << c.decimals;
}

}  // namespace
}  // namespace orv

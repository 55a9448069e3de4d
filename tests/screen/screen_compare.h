#pragma once
// Compares the framebuffer with an expected PNG that a person checked by eye.
// The actual screen is always written to the test output folder; with
// ORV_UPDATE_EXPECTED=1 in the environment it replaces the expected file.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/framebuffer.h"

namespace orv::test {

inline void ExpectScreenMatches(const std::string& name) {
  const std::string actual = std::string(ORV_TEST_OUTPUT_DIR) + "/" + name + ".png";
  const std::string expectedPath = std::string(ORV_EXPECTED_DIR) + "/" + name + ".png";
  std::string error;
  ASSERT_TRUE(WriteScreenPng(screen, actual, error)) << actual << ": " << error;
  if (std::getenv("ORV_UPDATE_EXPECTED")) {
    ASSERT_TRUE(WriteScreenPng(screen, expectedPath, error)) << expectedPath << ": " << error;
    return;
  }
  auto expected = std::make_unique<Screen>();
  ASSERT_TRUE(ReadScreenPng(expectedPath, *expected)) << "cannot read " << expectedPath;
  int differing = 0, firstX = -1, firstY = -1;
  for (int i = 0; i < kScreenWidth * kScreenHeight; ++i) {
    if (screen.pixels[i] != expected->pixels[i]) {
      if (differing++ == 0) firstX = i % kScreenWidth, firstY = i / kScreenWidth;
    }
  }
  EXPECT_EQ(differing, 0) << name << ": first difference at (" << firstX << ", " << firstY
                          << "); actual screen in " << actual;
}

inline int PixelAt(int x, int y) { return screen.pixels[y * kScreenWidth + x]; }

// Number of pixels of `colour` in the rectangle [x1, x2] x [y1, y2].
inline int CountColour(int x1, int y1, int x2, int y2, int colour) {
  int n = 0;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) n += PixelAt(x, y) == colour;
  return n;
}

}  // namespace orv::test

#pragma once
// Our own 8 x 8 bitmap font: one glyph per printable ASCII character.

#include <array>
#include <cstdint>

namespace orv {

// Eight rows from the top; in each row bit 7 is the leftmost pixel.
using Glyph = std::array<uint8_t, 8>;

// The glyph of character c; characters outside 32..126 are blank.
const Glyph& GlyphOf(unsigned char c);

}  // namespace orv

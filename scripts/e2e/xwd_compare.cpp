// Compares a window's screenshot (XWD, as xwd writes it) with the framebuffer
// PNG the program wrote: the window must show the framebuffer scaled by a whole
// factor, centred, every pixel exact, with black bars around it.
//
//   xwd_compare SHOT.xwd SCREEN.png [EXPECTED_SCALE]
//
// Exit status 0 when they match, 1 when they differ, 2 when a file is unusable.

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/framebuffer.h"

namespace {

// The masks stand in the order red, green, blue. A row takes bytesPerLine bytes, which may be more
// than its pixels need.
struct Xwd {
  uint32_t width = 0, height = 0, bitsPerPixel = 0, bytesPerLine = 0, byteOrder = 0;
  uint32_t masks[3] = {0, 0, 0};
  std::vector<uint8_t> data;  // the pixel rows
};

// The caller must make sure that four bytes follow at; ReadXwd checks for 100 bytes before its
// first call.
uint32_t Be32(const std::vector<uint8_t>& b, size_t at) {
  return (uint32_t{b[at]} << 24) | (uint32_t{b[at + 1]} << 16) | (uint32_t{b[at + 2]} << 8) |
         b[at + 3];
}

// The header is 25 big-endian 32-bit fields, then the window's name, then
// ncolors colour entries of 12 bytes, then the pixels.
bool ReadXwd(const std::string& path, Xwd& x, std::string& why) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A file that cannot be opened reads as empty and ends here too. The comma expression stores the
  // reason and returns false.
  if (b.size() < 100) return why = "too short for an XWD header", false;
  const uint32_t headerSize = Be32(b, 0), version = Be32(b, 4), format = Be32(b, 8);
  if (version != 7 || format != 2) return why = "not an XWD version 7 ZPixmap", false;
  x.width = Be32(b, 16);
  x.height = Be32(b, 20);
  x.byteOrder = Be32(b, 28);
  x.bitsPerPixel = Be32(b, 44);
  x.bytesPerLine = Be32(b, 48);
  x.masks[0] = Be32(b, 56);
  x.masks[1] = Be32(b, 60);
  x.masks[2] = Be32(b, 64);
  const uint32_t ncolors = Be32(b, 76);
  if (x.bitsPerPixel != 32 && x.bitsPerPixel != 24)
    return why = "only 24 and 32 bits per pixel", false;
  // Widened to size_t before multiplying, so large header fields do not wrap at 32 bits. A header
  // of 108 bytes with 256 colours puts the pixels at 108 + 3072 = 3180.
  const size_t start = size_t{headerSize} + size_t{ncolors} * 12;
  // Bytes after the last row are ignored; only missing ones are an error.
  const size_t need = start + size_t{x.bytesPerLine} * x.height;
  if (b.size() < need) return why = "pixel data cut short", false;
  x.data.assign(b.begin() + static_cast<long>(start), b.begin() + static_cast<long>(need));
  return true;
}

uint32_t Component(uint32_t pixel, uint32_t mask) {
  // Without a set bit the loop below would never find its shift.
  if (!mask) return 0;
  int shift = 0;
  while (!((mask >> shift) & 1)) ++shift;
  const uint32_t value = (pixel & mask) >> shift;
  const uint32_t max = mask >> shift;
  // Scales other widths to 0..255, rounding down: with a 10-bit mask, 512 becomes 512 * 255 / 1023
  // = 127.
  return max == 255 ? value : value * 255 / max;
}

uint32_t RgbAt(const Xwd& x, uint32_t px, uint32_t py) {
  const size_t bytes = x.bitsPerPixel / 8;
  const uint8_t* p = x.data.data() + size_t{py} * x.bytesPerLine + px * bytes;
  uint32_t pixel = 0;
  for (size_t i = 0; i < bytes; ++i) {
    // byte order 0: least significant byte first.
    const uint32_t byte = p[i];
    // The bytes 11 22 33 (hex) make 0x332211 in byte order 0 and 0x112233 otherwise.
    pixel |= x.byteOrder == 0 ? byte << (8 * i) : byte << (8 * (bytes - 1 - i));
  }
  // Packed as 0xRRGGBB, whatever the window's own masks, to compare with PaletteRgb.
  return (Component(pixel, x.masks[0]) << 16) | (Component(pixel, x.masks[1]) << 8) |
         Component(pixel, x.masks[2]);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: %s SHOT.xwd SCREEN.png [EXPECTED_SCALE]\n", argv[0]);
    return 2;
  }
  Xwd shot;
  std::string why;
  if (!ReadXwd(argv[1], shot, why)) {
    std::fprintf(stderr, "%s: %s\n", argv[1], why.c_str());
    return 2;
  }
  auto fb = std::make_unique<orv::Screen>();
  if (!orv::ReadScreenPng(argv[2], *fb)) {
    std::fprintf(stderr, "%s: not a 640 x 480 screen in the palette\n", argv[2]);
    return 2;
  }
  // Whole division, and the tighter side decides: 1920 x 1080 over 640 x 480 gives min(3, 2) = 2.
  const uint32_t scale = std::min(shot.width / orv::kScreenWidth, shot.height / orv::kScreenHeight);
  if (scale < 1) {
    std::fprintf(stderr, "window %ux%u is smaller than the screen\n", shot.width, shot.height);
    // Both files were readable, so a window that is too small counts as a difference, not as an
    // unusable file.
    return 1;
  }
  if (argc == 4 && scale != static_cast<uint32_t>(std::stoi(argv[3]))) {
    std::fprintf(stderr, "window %ux%u shows scale %u, expected %s\n", shot.width, shot.height,
                 scale, argv[3]);
    return 1;
  }
  // Half the space left over: 1920 x 1080 at scale 2 gives offsets 320 and 60. With an odd
  // remainder the extra pixel falls to the right or the bottom.
  const uint32_t offX = (shot.width - orv::kScreenWidth * scale) / 2;
  const uint32_t offY = (shot.height - orv::kScreenHeight * scale) / 2;
  long differing = 0;
  for (uint32_t y = 0; y < shot.height; ++y) {
    for (uint32_t x = 0; x < shot.width; ++x) {
      uint32_t expected = 0;  // the letter-box bars are black
      if (x >= offX && y >= offY && x < offX + orv::kScreenWidth * scale &&
          y < offY + orv::kScreenHeight * scale) {
        // Each framebuffer pixel must fill a block of scale x scale: at offset 320 and scale 2,
        // window columns 322 and 323 both map to column 1.
        const uint32_t fx = (x - offX) / scale, fy = (y - offY) / scale;
        expected = orv::PaletteRgb(fb->pixels[fy * orv::kScreenWidth + fx]);
      }
      const uint32_t got = RgbAt(shot, x, y);
      if (got != expected) {
        // Only the first five differences are printed, but all are counted for the summary and the
        // exit status.
        if (differing < 5)
          std::fprintf(stderr, "window pixel (%u, %u) is #%06X, expected #%06X\n", x, y, got,
                       expected);
        ++differing;
      }
    }
  }
  std::printf("window %ux%u, scale %u, offset (%u, %u): %ld pixels differ\n", shot.width,
              shot.height, scale, offX, offY, differing);
  return differing == 0 ? 0 : 1;
}

#include "platform/framebuffer.h"

#include <png.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/font8x8.h"

namespace orv {

Screen screen;

namespace {

// The standard 16-colour palette.
constexpr uint32_t kPalette[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// Every primitive ends here: one pixel, dropped when it lies off the screen.
inline void PutPixel(long long x, long long y, uint8_t colour) {
  if (x < 0 || y < 0 || x >= kScreenWidth || y >= kScreenHeight) return;
  screen.pixels[static_cast<size_t>(y) * kScreenWidth + static_cast<size_t>(x)] = colour;
}

// Fills the rectangle [x1, x2] x [y1, y2] (x1 <= x2, y1 <= y2), clipped.
void FillRect(long long x1, long long y1, long long x2, long long y2, uint8_t colour) {
  x1 = std::max<long long>(x1, 0);
  y1 = std::max<long long>(y1, 0);
  x2 = std::min<long long>(x2, kScreenWidth - 1);
  y2 = std::min<long long>(y2, kScreenHeight - 1);
  for (long long y = y1; y <= y2; ++y)
    std::fill_n(screen.pixels.begin() + y * kScreenWidth + x1, std::max<long long>(0, x2 - x1 + 1),
                colour);
}

}  // namespace

uint32_t PaletteRgb(int index) { return kPalette[index & 15]; }

void SetColour(int colour) { screen.colour = static_cast<uint8_t>(colour & 15); }
void SetFillStyle(FillStyle style) { screen.fill = style; }
void SetTextSize(int magnification) { screen.textSize = std::max(1, magnification); }

void ClearScreen() { screen.pixels.fill(screen.background); }

void DrawLine(int x1, int y1, int x2, int y2) {
  // Bresenham: one pixel per step along the major axis, both end points drawn.
  long long x = x1, y = y1;
  const long long dx = std::abs(static_cast<long long>(x2) - x1);
  const long long dy = -std::abs(static_cast<long long>(y2) - y1);
  const int sx = x1 < x2 ? 1 : -1;
  const int sy = y1 < y2 ? 1 : -1;
  long long err = dx + dy;
  for (;;) {
    PutPixel(x, y, screen.colour);
    if (x == x2 && y == y2) break;
    const long long e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
}

void FillBar(int x1, int y1, int x2, int y2) {
  const uint8_t colour = screen.fill == FillStyle::Solid ? screen.colour : screen.background;
  FillRect(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2), colour);
}

void FillCircle(int x, int y, int radius) {
  // The disc is every pixel whose centre lies within radius + 1/2 of (x, y):
  // dx^2 + dy^2 <= r^2 + r, which keeps the outline round and one pixel thick
  // at its extremes (radius 2 gives a 5 x 5 square without its corners).
  if (radius < 0) return;
  const long long r = radius;
  const long long limit = r * r + r;
  for (long long dy = -r; dy <= r; ++dy) {
    long long dx = r;
    while (dx * dx + dy * dy > limit) --dx;
    FillRect(x - dx, y + dy, x + dx, y + dy, screen.colour);
  }
}

void DrawText(int x, int y, std::string_view text) {
  const long long m = screen.textSize;
  long long left = x;
  for (unsigned char c : text) {
    if (left >= kScreenWidth) break;  // the rest lies beyond the right edge
    if (left + 8 * m > 0) {
      const Glyph& glyph = GlyphOf(c);
      for (int row = 0; row < 8; ++row) {
        for (int col = 0; col < 8; ++col) {
          if (!(glyph[row] & (0x80 >> col))) continue;
          const long long px = left + col * m, py = static_cast<long long>(y) + row * m;
          FillRect(px, py, px + m - 1, py + m - 1, screen.colour);
        }
      }
    }
    left += 8 * m;
  }
}

void Text(int x, int y, int colour, int size, std::string_view text) {
  SetColour(colour);
  SetTextSize(size);
  DrawText(x, y, text);
}

bool WriteScreenPng(const Screen& s, const std::string& path, std::string& error) {
  errno = 0;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    error = std::strerror(errno != 0 ? errno : EIO);
    return false;
  }
  auto fail = [&](int code) {
    error = code != 0 ? std::strerror(code) : "the PNG encoder failed";
    return false;
  };
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  std::vector<png_byte> row(kScreenWidth);  // before setjmp: a longjmp must skip no destructor
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    const int code = errno;  // the failed write's, when libpng stopped at one
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return fail(code);
  }
  png_init_io(png, f);
  // An indexed image with the screen's palette: the pixels are stored exactly.
  png_set_IHDR(png, info, kScreenWidth, kScreenHeight, 8, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color palette[16];
  for (int i = 0; i < 16; ++i) {
    palette[i].red = static_cast<png_byte>(kPalette[i] >> 16);
    palette[i].green = static_cast<png_byte>(kPalette[i] >> 8);
    palette[i].blue = static_cast<png_byte>(kPalette[i]);
  }
  png_set_PLTE(png, info, palette, 16);
  png_write_info(png, info);
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) row[x] = s.pixels[y * kScreenWidth + x] & 15;
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // A full disk shows at the close.
  errno = 0;
  if (std::fclose(f) != 0) return fail(errno != 0 ? errno : EIO);
  return true;
}

bool ReadScreenPng(const std::string& path, Screen& s) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  std::vector<png_byte> rgb;
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_read_info(png, info);
  if (png_get_image_width(png, info) != kScreenWidth ||
      png_get_image_height(png, info) != kScreenHeight) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return false;
  }
  // Whatever the stored form, read 8-bit RGB and map it back to the palette.
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_strip_alpha(png);
  png_set_gray_to_rgb(png);
  png_read_update_info(png, info);
  rgb.resize(static_cast<size_t>(kScreenWidth) * 3);
  bool exact = true;
  for (int y = 0; y < kScreenHeight; ++y) {
    png_read_row(png, rgb.data(), nullptr);
    for (int x = 0; x < kScreenWidth; ++x) {
      const uint32_t c =
          (uint32_t{rgb[x * 3]} << 16) | (uint32_t{rgb[x * 3 + 1]} << 8) | rgb[x * 3 + 2];
      int index = -1;
      for (int i = 0; i < 16; ++i)
        if (kPalette[i] == c) index = i;
      if (index < 0) exact = false;
      s.pixels[static_cast<size_t>(y) * kScreenWidth + x] =
          static_cast<uint8_t>(index < 0 ? 0 : index);
    }
  }
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(f);
  return exact;
}

}  // namespace orv

/*
 * Draws the value graph of a review as a picture and saves it as PNG. The drawing calls work on
 * the shared `screen`, which is cleared first, so what it held is lost. Later drawing covers
 * earlier, hence the order: shading, book lines, grid and labels, curve, points. A colour holds
 * until the next SetColour.
 */
#include "review/plot.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/format.h"
#include "platform/framebuffer.h"

namespace orv::review {

bool WriteValueGraph(const GameReview& review, int minLost, const std::string& path,
                     std::string& error) {
  std::vector<double> values = BlackValues(review);
  // Leaves one value for the start and one for each played ply; missing ones would be filled with
  // zero.
  values.resize(PlayedPlyCount(review) + 1);
  // At least 1, because xOf divides by it.
  const int plies = std::max<int>(1, static_cast<int>(values.size()) - 1);
  double extent = 8;
  for (double v : values) extent = std::max(extent, std::fabs(v));
  // Rounds up to a multiple of 8, at most 64: 19.5 becomes 20, then 27 / 8 * 8 = 24. The grid's
  // quarter steps are then whole discs, here 6.
  const int range = std::min(64, (static_cast<int>(std::ceil(extent)) + 7) / 8 * 8);

  constexpr int left = 64, right = 616, top = 40, bottom = 424;
  auto xOf = [&](int ply) { return left + ply * (right - left) / plies; };
  auto yOf = [&](double v) {
    v = std::clamp(v, -static_cast<double>(range), static_cast<double>(range));
    // The middle is y = 232 and up is smaller: with a range of 24, +12 lands at 232 - 12 * 384 /
    // 48 = 136.
    return static_cast<int>(std::lround((top + bottom) / 2.0 - v * (bottom - top) / (2.0 * range)));
  };

  screen.background = 15;
  ClearScreen();
  SetFillStyle(FillStyle::Solid);
  SetTextSize(1);
  if (review.exactFrom) {  // the exact phase shaded
    SetColour(7);
    FillBar(xOf(review.exactFrom - 1), top, right, bottom);
    SetColour(0);
    DrawText(xOf(review.exactFrom - 1) + 4, top - 10, "exact");
  }
  // Where each side left the opening book: a green line, "book" before the first.
  int firstLeft = 0;
  for (Side side : {kBlack, kWhite}) {
    const int ply = LeftBookPly(review, side);
    if (!ply || ply > plies) continue;
    SetColour(2);
    DrawLine(xOf(ply), top, xOf(ply), bottom);
    if (!firstLeft || ply < firstLeft) firstLeft = ply;
  }
  if (firstLeft) {
    SetColour(0);
    const int x = xOf(firstLeft);
    // The label goes left of the line unless it would cross the value axis.
    DrawText(x - 36 >= left ? x - 36 : x + 4, top - 10, "book");
  }
  for (int k = -4; k <= 4; ++k) {  // value grid and labels
    const int v = k * range / 4, y = yOf(v);
    SetColour(k == 0 ? 0 : 8);
    DrawLine(left, y, right, y);
    SetColour(0);
    const std::string label = FormatSigned(v, 0);
    DrawText(left - 8 - 8 * static_cast<int>(label.size()), y - 4, label);
  }
  const int step = plies <= 20 ? 2 : 10;
  for (int ply = 0; ply <= plies; ply += step) {  // ply ticks and labels
    SetColour(0);
    DrawLine(xOf(ply), bottom, xOf(ply), bottom + 4);
    const std::string label = std::to_string(ply);
    DrawText(xOf(ply) - 4 * static_cast<int>(label.size()), bottom + 8, label);
  }
  DrawLine(left, top, left, bottom);
  DrawLine(left, bottom, right, bottom);
  DrawText(left, 12, "value for black (discs): " + review.record.title);
  DrawText((left + right) / 2 - 12, bottom + 24, "ply");

  SetColour(1);
  for (size_t i = 1; i < values.size(); ++i) {
    DrawLine(xOf(static_cast<int>(i) - 1), yOf(values[i - 1]), xOf(static_cast<int>(i)),
             yOf(values[i]));
  }
  for (size_t i = 0; i < values.size(); ++i) {
    // Point i follows ply i, which is plies[i - 1]; point 0 has no move.
    const bool mistake = i > 0 && IsMistake(review.plies[i - 1], minLost);
    SetColour(mistake ? 4 : 1);
    FillCircle(xOf(static_cast<int>(i)), yOf(values[i]), mistake ? 4 : 2);
  }
  return WriteScreenPng(screen, path, error);
}

}  // namespace orv::review

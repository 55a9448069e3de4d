#pragma once
// The colour numbers of the 16-colour palette that the text console and the
// graphics screen share (see PaletteRgb for the colours themselves).

namespace orv {

constexpr int kColourBlack = 0;
constexpr int kColourBlue = 1;
constexpr int kColourGreen = 2;
constexpr int kColourRed = 4;
constexpr int kColourLightCyan = 11;
constexpr int kColourLightRed = 12;
constexpr int kColourYellow = 14;
constexpr int kColourWhite = 15;

}  // namespace orv

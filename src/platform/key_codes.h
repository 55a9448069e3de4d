#pragma once
// The codes ReadKey gives for the keys that are not printable characters. An
// arrow key gives two codes: kKeyExtended, then its own.

namespace orv {

constexpr int kKeyBackspace = 8;
constexpr int kKeyEnter = 13;
constexpr int kKeyEscape = 27;
constexpr int kKeyExtended = 0;
constexpr int kKeyUp = 72;
constexpr int kKeyLeft = 75;
constexpr int kKeyRight = 77;
constexpr int kKeyDown = 80;

}  // namespace orv

#pragma once
// The layout unit of the graphics screen: the side of one board square in
// pixels. Every position on the playing screen is derived from it.

namespace orv {

constexpr int CellSize = 42;
// The same as the drawing code writes it: positions read as multiples of u.
constexpr int u = CellSize;

}  // namespace orv

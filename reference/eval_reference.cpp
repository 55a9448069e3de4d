/*
 * Scores finished games, rates how firmly each disc is held and combines that with mobility and
 * corner terms into one value. RefComputeStability walks the lines from RefLineTables, first
 * crediting discs held directly by a full line or a line end, then passing firmness along
 * same-coloured runs through PropagateStability. RefEvaluate takes those features together with
 * the board they were computed from, and gets mobility from RefScanMoveMaps. Squares are numbered
 * from 1, one above their index in board.cells.
 */
#include "reference/eval_reference.h"

#include "reference/board_reference.h"

namespace orv::ref {

namespace {

int Num(int c, int r) { return (c - 1) * 8 + r; }

RefLines BuildLines() {
  RefLines t;
  int line = 0;
  for (int i = 1; i <= 8; ++i) {  // columns
    ++line;
    t.LineLength[line] = 8;
    for (int j = 1; j <= 8; ++j) t.LineSquares[line][j] = Num(i, j);
  }
  for (int i = 1; i <= 8; ++i) {  // rows
    ++line;
    t.LineLength[line] = 8;
    for (int j = 1; j <= 8; ++j) t.LineSquares[line][j] = Num(j, i);
  }
  // Diagonals here go down to a single square, unlike those scanned for moves. That puts each
  // square on exactly four lines, one per direction.
  for (int m = 1; m <= 8; ++m) {  // rising diagonals from column A
    ++line;
    t.LineLength[line] = 9 - m;
    for (int j = 1; j <= 9 - m; ++j) t.LineSquares[line][j] = Num(j, m + j - 1);
  }
  for (int m = 1; m <= 7; ++m) {  // rising diagonals from row 1
    ++line;
    t.LineLength[line] = m;
    for (int j = 1; j <= m; ++j) t.LineSquares[line][j] = Num(9 - m + j - 1, j);
  }
  for (int m = 1; m <= 8; ++m) {  // anti-diagonals from row 1
    ++line;
    t.LineLength[line] = m;
    for (int j = 1; j <= m; ++j) t.LineSquares[line][j] = Num(m - j + 1, j);
  }
  for (int m = 2; m <= 8; ++m) {  // anti-diagonals from column H
    ++line;
    t.LineLength[line] = 9 - m;
    for (int j = 1; j <= 9 - m; ++j) t.LineSquares[line][j] = Num(8 - j + 1, m + j - 1);
  }
  return t;
}

// The working arrays of one analysis.
struct Work {
  int StabCell[65];
  int StabLevel[65];
  // Four supports are enough: runs from the two ends of a line are parted by an empty square, so a
  // disc gains at most one per line.
  int Support[65][5];
  int SupportCount[65];
  int VisitState[65];
  RefStabilityTrace* trace;
};

void AddSupport(Work& w, int square, int support) {
  w.SupportCount[square] += 1;
  w.Support[square][w.SupportCount[square]] = support;
  w.VisitState[square] = 0;
}

void PropagateStability(Work& w, int q) {
  if (w.trace) ++w.trace->propagated;
  // VisitState is 0 for waiting, 2 for in progress and 1 for done. Marking the square before its
  // supports are followed is what ends the recursion on a cycle.
  w.VisitState[q] = 2;
  int n = w.SupportCount[q];
  for (int i = 1; i <= n; ++i) {
    int d = w.Support[q][i];
    // Only a support that can still reach level 5 is worth resolving first. One still in progress
    // is below 5, so discs resting on each other in a cycle do not lift one another.
    if (w.VisitState[d] == 0 && w.SupportCount[d] + w.StabLevel[d] == 5) PropagateStability(w, d);
    if (w.VisitState[d] == 2 && w.trace) ++w.trace->cycleHits;
    if (w.StabLevel[d] == 5) w.StabLevel[q] += 1;
  }
  w.VisitState[q] = 1;
}

}  // namespace

const RefLines& RefLineTables() {
  static const RefLines lines = BuildLines();
  return lines;
}

int16_t RefFinalScore(int16_t own, int16_t other) {
  // Empty squares go to the winner: 40 against 20 gives 64 - 40 = 24, and the loser's view is 40 -
  // 64 = -24.
  if (own > other) return static_cast<int16_t>(64 - 2 * other);
  if (own == other) return 0;
  return static_cast<int16_t>(2 * own - 64);
}

StabilityFeatures RefComputeStability(const Board& board, RefStabilityTrace* trace) {
  const RefLines& t = RefLineTables();
  Work w;
  w.trace = trace;
  for (int k = 1; k <= 64; ++k) {
    w.StabCell[k] = board.cells[k - 1];
    // Level 1 plus one for each of the four lines makes 5 the highest level. A1 alone on the board
    // reaches it: three line ends and its own one-square line.
    w.StabLevel[k] = 1;
    w.SupportCount[k] = 0;
    w.VisitState[k] = 1;
  }
  for (int line = 1; line <= 46; ++line) {
    const int L = t.LineLength[line];
    const int* s = t.LineSquares[line];
    bool full = true;
    for (int j = 1; j <= L; ++j)
      if (w.StabCell[s[j]] == 0) full = false;
    if (full) {
      for (int j = 1; j <= L; ++j) w.StabLevel[s[j]] += 1;
      continue;
    }
    if (w.StabCell[s[1]] != 0) {
      w.StabLevel[s[1]] += 1;
      // The line is not full, so an empty square stops the run before the index leaves the line. A
      // same-coloured A2 beside A1 has level 4 from its other lines and gains the fifth from A1.
      for (int j = 1; w.StabCell[s[j]] == w.StabCell[s[j + 1]]; ++j) AddSupport(w, s[j + 1], s[j]);
    }
    if (w.StabCell[s[L]] != 0) {
      w.StabLevel[s[L]] += 1;
      for (int j = L; w.StabCell[s[j]] == w.StabCell[s[j - 1]]; --j) AddSupport(w, s[j - 1], s[j]);
    }
  }
  for (int k = 1; k <= 64; ++k)
    if (w.VisitState[k] == 0) PropagateStability(w, k);

  StabilityFeatures f;
  for (Side side = 1; side <= 2; ++side) {
    SideFeatures& h = f.of(side);
    h = SideFeatures{};
    for (int k = 1; k <= 64; ++k) {
      if (w.StabCell[k] != side) continue;
      switch (w.StabLevel[k]) {
        case 1: ++h.Level1; break;
        case 2: ++h.Level2; break;
        case 3: ++h.Level3; break;
        case 4: ++h.Level4; break;
        case 5: ++h.Level5; break;
      }
    }
    h.Discs = static_cast<int16_t>(h.Level1 + h.Level2 + h.Level3 + h.Level4 + h.Level5);
  }
  // The levels are overwritten, while the trace's counters add up over repeated calls.
  if (trace)
    for (int k = 1; k <= 64; ++k) trace->StabLevel[k] = static_cast<uint8_t>(w.StabLevel[k]);
  return f;
}

double RefEvaluate(const Board& board, const StabilityFeatures& features, Side side) {
  static const double w[6] = {0, -0.001, -0.001, -0.001, -0.001, 1.0};
  const Side s = side, o = static_cast<Side>(3 - side);
  const SideFeatures& Fs = features.of(s);
  const SideFeatures& Fo = features.of(o);
  double v = 0;
  // Keep the grouping: regrouping floating-point sums can change the last digits and so which
  // moves compare as equal.
  for (int i = 1; i <= 5; ++i) v = (w[i] * LevelOf(Fs, i) + v) - w[i] * LevelOf(Fo, i);

  MoveMap ownMap, oppMap;
  uint8_t ms, mo;
  RefScanMoveMaps(board, s, ownMap, ms, oppMap, mo);
  // The lead is taken relative to the smaller count: 8 moves against 2 give 0.1 * 6 / 2 = 0.3. A
  // zero count takes the fixed 1.5 instead, which avoids dividing by it.
  if (ms > mo) {
    if (mo > 0)
      v = v + 0.1 * (ms - mo) / mo;
    else
      v = v + 1.5;
  } else {
    if (ms > 0)
      v = v - 0.1 * (mo - ms) / ms;
    else
      v = v - 1.5;
  }

  // Charged once, however many corners the opponent can take.
  if (oppMap.at(1, 1) || oppMap.at(1, 8) || oppMap.at(8, 1) || oppMap.at(8, 8)) v = v - 1.0;

  struct Pair {
    int xc, xr, cc, cr;
  };
  // Each entry pairs the square diagonally next to a corner with that corner; it counts only while
  // the corner is empty.
  static const Pair xs[4] = {{2, 2, 1, 1}, {2, 7, 1, 8}, {7, 2, 8, 1}, {7, 7, 8, 8}};
  for (const Pair& p : xs)
    if (board.at(p.xc, p.xr) == s && board.at(p.cc, p.cr) == 0) v = v - 0.2;
  for (const Pair& p : xs)
    if (board.at(p.xc, p.xr) == o && board.at(p.cc, p.cr) == 0) v = v + 0.2;

  struct Triple {
    int c, r, kc, kr, oc, orow;
  };
  // Each entry is an edge square beside a corner, the corner, and the matching square at the far
  // end of that edge. B1 costs 0.03 while A1 is empty, unless the same side also holds G1.
  static const Triple cs[8] = {{1, 2, 1, 1, 1, 7}, {2, 1, 1, 1, 7, 1}, {1, 7, 1, 8, 1, 2},
                               {2, 8, 1, 8, 7, 8}, {8, 2, 8, 1, 8, 7}, {7, 1, 8, 1, 2, 1},
                               {7, 8, 8, 8, 2, 8}, {8, 7, 8, 8, 8, 2}};
  for (const Triple& t : cs)
    if (board.at(t.c, t.r) == s && board.at(t.kc, t.kr) == 0 && board.at(t.oc, t.orow) != s)
      v = v - 0.03;
  for (const Triple& t : cs)
    if (board.at(t.c, t.r) == o && board.at(t.kc, t.kr) == 0 && board.at(t.oc, t.orow) != o)
      v = v + 0.03;

  // With one side wiped out, the disc count replaces everything summed so far.
  if (Fs.Discs == 0) v = -Fo.Discs;
  if (Fo.Discs == 0) v = Fs.Discs;
  return v;
}

}  // namespace orv::ref

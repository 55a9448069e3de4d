#include "engine_orvex/endgame.h"

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#include <immintrin.h>
#define ORV_ENDGAME_V3 1
#else
#define ORV_ENDGAME_V3 0
#endif

#include "engine_orvex/status_line.h"
#include "platform/format.h"
#include "platform/random.h"
#include "platform/search_log.h"

namespace orv {
namespace {

// ---- Tables of the solver --------------------------------------------------

// The last empty square of a full board: the number of discs a side flips
// there, read per line from a table. On such a board every square of a line
// that is not the side's own is the opponent's, so the flips along a line
// depend only on where the side's own discs lie on it. Each line through the
// square is gathered into one byte of the side's discs on it, one bit per
// square (see LastFlipCounts). Positions off a short diagonal read as the
// opponent's, which closes no run.
struct LastFlipTables {
  uint8_t count[8][256];    // [position of the move][own discs on the line]
  Bits diagonal[64];        // the rising diagonal through each square
  Bits antiDiagonal[64];    // the falling one
  uint8_t diagonalRows[64];      // the rows that the rising diagonal crosses
  uint8_t antiDiagonalRows[64];  // the rows that the falling one crosses
};

constexpr LastFlipTables MakeLastFlipTables() {
  LastFlipTables t{};
  for (int pos = 0; pos < 8; ++pos) {
    for (int own = 0; own < 256; ++own) {
      int n = 0;
      for (int step : {-1, 1}) {
        int run = 0, i = pos + step;
        while (i >= 0 && i < 8 && !(own >> i & 1)) {
          ++run;
          i += step;
        }
        if (i >= 0 && i < 8) n += run;
      }
      t.count[pos][own] = static_cast<uint8_t>(n);
    }
  }
  for (int sq = 0; sq < 64; ++sq) {
    const int c = sq / 8, r = sq % 8;
    for (int k = 0; k < 64; ++k) {
      if (k / 8 - k % 8 == c - r) t.diagonal[sq] |= Bits{1} << k;
      if (k / 8 + k % 8 == c + r) t.antiDiagonal[sq] |= Bits{1} << k;
    }
    for (int k = 0; k < 64; ++k) {
      if (t.diagonal[sq] >> k & 1) t.diagonalRows[sq] |= static_cast<uint8_t>(1 << (k % 8));
      if (t.antiDiagonal[sq] >> k & 1) t.antiDiagonalRows[sq] |= static_cast<uint8_t>(1 << (k % 8));
    }
  }
  return t;
}
constexpr LastFlipTables kLastFlip = MakeLastFlipTables();

// Flips along one line through a square, read from two tables. A line's
// squares in ascending bit order form one byte (bit i = position i on the
// line). From the opponent's discs on it, `outflank` gives the nearest square
// on each side of the move's position that is not the opponent's; those of
// them that are the mover's close a run, and `flipped` gives the discs between
// them and the move. Positions past the end of a short line read as neither
// side's, which closes no run.
struct LineFlipTables {
  uint8_t outflank[8][256];  // [position of the move][opponent's discs on the line]
  uint8_t flipped[8][256];   // [position of the move][the mover's closing discs]
  Bits diagonal[64];         // the rising diagonal through each square
  Bits antiDiagonal[64];     // the falling one
  uint8_t diagonalAt[64];    // the square's position on its rising diagonal
  uint8_t antiDiagonalAt[64];
  uint8_t diagonalSpan[64];  // all positions of the rising diagonal
  uint8_t antiDiagonalSpan[64];
};

constexpr LineFlipTables MakeLineFlipTables() {
  LineFlipTables t{};
  for (int pos = 0; pos < 8; ++pos) {
    for (int opp = 0; opp < 256; ++opp) {
      int i = pos + 1;
      while (i < 8 && (opp >> i & 1)) ++i;
      if (i < 8) t.outflank[pos][opp] |= static_cast<uint8_t>(1 << i);
      i = pos - 1;
      while (i >= 0 && (opp >> i & 1)) --i;
      if (i >= 0) t.outflank[pos][opp] |= static_cast<uint8_t>(1 << i);
    }
    for (int close = 0; close < 256; ++close) {
      int f = 0;
      for (int i = 0; i < 8; ++i) {
        if (!(close >> i & 1)) continue;
        for (int j = (i > pos ? pos + 1 : i + 1); j < (i > pos ? i : pos); ++j) f |= 1 << j;
      }
      t.flipped[pos][close] = static_cast<uint8_t>(f);
    }
  }
  for (int sq = 0; sq < 64; ++sq) {
    const int c = sq / 8, r = sq % 8;
    for (int k = 0; k < 64; ++k) {
      if (k / 8 - k % 8 == c - r) {
        t.diagonal[sq] |= Bits{1} << k;
        t.diagonalSpan[sq] = static_cast<uint8_t>(t.diagonalSpan[sq] << 1 | 1);
        if (k < sq) ++t.diagonalAt[sq];
      }
      if (k / 8 + k % 8 == c + r) {
        t.antiDiagonal[sq] |= Bits{1} << k;
        t.antiDiagonalSpan[sq] = static_cast<uint8_t>(t.antiDiagonalSpan[sq] << 1 | 1);
        if (k < sq) ++t.antiDiagonalAt[sq];
      }
    }
  }
  return t;
}
constexpr LineFlipTables kLines = MakeLineFlipTables();

// The same tables regrouped for the bit-gather build: for each position on a
// line, its three tables side by side, and for each square its four lines
// (column, row, rising and falling diagonal) as a mask and a pointer to the
// tables of the square's position on that line, so that a line costs one
// gather of each side's discs and no address arithmetic.
struct LineAt {
  uint8_t outflank[256];   // as LineFlipTables::outflank
  uint8_t flipped[256];    // as LineFlipTables::flipped
  uint8_t lastCount[256];  // as LastFlipTables::count
};
struct LinesAt {
  LineAt at[8];
};

constexpr LinesAt MakeLinesAt() {
  LinesAt t{};
  for (int pos = 0; pos < 8; ++pos) {
    for (int i = 0; i < 256; ++i) {
      t.at[pos].outflank[i] = kLines.outflank[pos][i];
      t.at[pos].flipped[i] = kLines.flipped[pos][i];
      t.at[pos].lastCount[i] = kLastFlip.count[pos][i];
    }
  }
  return t;
}
constexpr LinesAt kLinesAt = MakeLinesAt();

struct alignas(64) SquareLines {
  Bits mask[4];
  const LineAt* at[4];
};
struct SquareLinesTable {
  SquareLines square[64];
};

constexpr SquareLinesTable MakeSquareLines() {
  SquareLinesTable t{};
  for (int sq = 0; sq < 64; ++sq) {
    const int c = sq / 8, r = sq % 8;
    SquareLines& q = t.square[sq];
    q.mask[0] = Bits{0xFF} << (8 * c);
    q.at[0] = &kLinesAt.at[r];
    q.mask[1] = Bits{0x0101010101010101ull} << r;
    q.at[1] = &kLinesAt.at[c];
    q.mask[2] = kLines.diagonal[sq];
    q.at[2] = &kLinesAt.at[kLines.diagonalAt[sq]];
    q.mask[3] = kLines.antiDiagonal[sq];
    q.at[3] = &kLinesAt.at[kLines.antiDiagonalAt[sq]];
  }
  return t;
}
constexpr SquareLinesTable kSquareLines = MakeSquareLines();

// FinalScore for disc counts that are known to be small: the disc difference
// with the empty squares credited to the winner.
inline int FinalScoreOf(int own, int other) {
  if (own > other) return 64 - 2 * other;
  if (own < other) return 2 * own - 64;
  return 0;
}

// The value of a position for the side that has just made a move at the last
// ply: the final score on a full board, otherwise the bare disc difference.
inline double LeafValue(Bits mover, Bits other) {
  const int x = PopCount(mover), y = PopCount(other);
  if (x + y == 64) return 100.0 * FinalScoreOf(x, y);
  return x - y;
}

// What one EndgameSearch call shares with all its nodes.
struct Solver {
  uint64_t nodes;
  Seconds startTime;
  Seconds limit;
};

// One node; returns the completion flag (see Node in the nodes' file).
using NodeFn = bool (*)(Bits, Bits, int, double, double, int, int&, double&);

// The solver's module state: the search in progress, kept at a fixed place
// so that the nodes reach it without carrying a pointer, and the build of the
// nodes in use (picked at the first search).
struct EndgameState {
  Solver search{};
  NodeFn node = nullptr;
};
EndgameState endgameState;

// With this many empty squares or fewer a node tries each of them for flips
// rather than generating the legal moves first.
constexpr int kFewEmpties = 4;

// The search nodes are built twice: for the baseline instruction set, and for
// processors with AVX2, BMI2 and LZCNT, where lines are gathered and scattered
// by single instructions. The better one is picked once at start.
namespace portable {
#define ORV_ENDGAME_BMI2 0
#include "engine_orvex/endgame_nodes.inc"
#undef ORV_ENDGAME_BMI2
}  // namespace portable

#if ORV_ENDGAME_V3
#pragma GCC push_options
#pragma GCC target("arch=x86-64-v3")
namespace v3 {
#define ORV_ENDGAME_BMI2 1
#include "engine_orvex/endgame_nodes.inc"
#undef ORV_ENDGAME_BMI2
}  // namespace v3
#pragma GCC pop_options
#endif

NodeFn PickNode() {
#if ORV_ENDGAME_V3
  __builtin_cpu_init();
  if (__builtin_cpu_supports("x86-64-v3")) return v3::Node;
#endif
  return portable::Node;
}

}  // namespace

void UseBaselineEndgameNodes(bool baseline) {
  endgameState.node = baseline ? portable::Node : PickNode();
}

void EndgameSearch(EndgameDriver& driver, Bits own, Bits opp, int depth, double alpha,
                   double beta, Square& best, double& bestValue, uint8_t& complete,
                   Seconds limit) {
  if (!endgameState.node) endgameState.node = PickNode();
  endgameState.search = Solver{driver.nodes, driver.startTime, limit};
  const bool hinted = best.column > 0 && best.row > 0 && best.column <= 8 && best.row <= 8;
  const int hint = hinted ? Offset(best.column, best.row) : -1;
  int bestOffset = hint;
  complete = endgameState.node(own, opp, depth, alpha, beta, hint, bestOffset, bestValue) ? 1 : 0;
  if (bestOffset != hint) best = SquareOf(bestOffset);
  driver.nodes = endgameState.search.nodes;
}

void SolveEndgame(const Board& board, Side side, const MoveMap& /*moveMap*/, Square& square,
                  double& value, uint8_t& complete, EngineContext& context) {
  Square hint = square;
  square = kNoMove;
  EndgameDriver driver;
  driver.startTime = ReadClock();
  complete = 1;
  value = 0;
  double passResult = -10000.0;

  const BitPosition p = ToBits(board, side);
  const int depth = 64 - PopCount(p.own | p.opp);
  const Seconds limit = context.endgameBudget;
  SearchLog& log = context.searchLog;

  OpenSearchLog(log);
  LogText(log, "Zavolana procedura koncovka s hloubkou " + FormatInt(depth) + " a casem " +
                   FormatReal(limit, 6, 2));
  LogLineEnd(log);

  auto runPass = [&](double lower, double upper) {
    EndgameSearch(driver, p.own, p.opp, depth, lower, upper, hint, passResult, complete, limit);
  };
  auto accept = [&] {
    square = hint;
    value = passResult;
  };
  auto writeStatus = [&] {
    LogText(log, StatusLinePart(depth, hint, passResult, driver.nodes,
                                ReadClock() - driver.startTime, complete));
  };

  // Does the side win? 100 lies between a draw and the smallest win.
  double lower = 100.0, upper = 100.0;
  runPass(lower, upper);

  if (passResult > -9999 && passResult >= lower) {  // a win: find its size
    accept();
    lower = passResult;
    upper = 10000.0;
    writeStatus();
    runPass(lower, upper);
    if (passResult > -9999 && passResult > lower) {
      LogText(log, " + ");
      LogLineEnd(log);
      accept();
    } else {
      LogLineEnd(log);
    }
  }
  writeStatus();
  if (passResult < lower && complete == 1) {  // a loss or a draw: find its size
    upper = passResult;
    lower = -10000.0;
    LogText(log, " - ");
    LogLineEnd(log);
    runPass(lower, upper);
    if (passResult > -9999) accept();
    writeStatus();
  }
  if (passResult > upper && complete == 1) {  // the exact pass rose above its window
    lower = passResult;
    upper = 10000.0;
    LogText(log, " + ");
    LogLineEnd(log);
    runPass(lower, upper);
    if (passResult > -9999) accept();
    writeStatus();
  }
  LogLineEnd(log);

  value = TagWithDepth(value, depth);
  LogText(log, "Vysledny tah : " + FormatInt(square.column) + " " + FormatInt(square.row) + " " +
                   FormatReal(value, 10, 6));
  LogLineEnd(log);
  LogLineEnd(log);
  CloseSearchLog(log);
  context.nodes = driver.nodes;
}

}  // namespace orv

// The rules and the evaluation from the command line: perft, moves,
// stability, eval.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

#include "board/bitboard.h"
#include "board/board.h"
#include "eval/eval.h"
#include "platform/format.h"
#include "tool_common.h"

namespace orv::tool {
namespace {

// Leaves of the move tree `depth` plies deep. A pass is a ply when only the
// opponent can move; a finished game is one leaf wherever it ends. The last
// ply is counted, not played.
uint64_t Perft(Bits own, Bits opp, int depth) {
  if (depth == 0) return 1;
  Bits moves = LegalMoves(own, opp);
  if (!moves) {
    if (!LegalMoves(opp, own)) return 1;
    return Perft(opp, own, depth - 1);
  }
  if (depth == 1) return static_cast<uint64_t>(PopCount(moves));
  uint64_t leaves = 0;
  if (depth == 2) {  // the children's moves are counted, not played
    // Two children at a time: their generators are independent, so the
    // processor works on both side by side.
    while (moves & (moves - 1)) {
      const int a = LowestSquare(moves);
      moves &= moves - 1;
      const int b = LowestSquare(moves);
      moves &= moves - 1;
      const BitPosition pa = AfterMove(own, opp, a), pb = AfterMove(own, opp, b);
      const Bits ra = LegalMoves(pa.own, pa.opp), rb = LegalMoves(pb.own, pb.opp);
      leaves += (ra ? static_cast<uint64_t>(PopCount(ra)) : 1) +
                (rb ? static_cast<uint64_t>(PopCount(rb)) : 1);
    }
    for (; moves; moves &= moves - 1) {
      const int sq = LowestSquare(moves);
      const BitPosition next = AfterMove(own, opp, sq);
      const Bits replies = LegalMoves(next.own, next.opp);
      leaves +=
          replies ? static_cast<uint64_t>(PopCount(replies)) : 1;  // a pass or the end: one leaf
    }
    return leaves;
  }
  for (; moves; moves &= moves - 1) {
    const int sq = LowestSquare(moves);
    const BitPosition next = AfterMove(own, opp, sq);
    leaves += Perft(next.own, next.opp, depth - 1);
  }
  return leaves;
}

void StartPosition(Board& board, Side& side) { StandardPosition(board, side); }

int RunPerft(int argc, char** argv) {
  const bool timed = TakeFlag(argc, argv, "time");
  if (argc < 2) BadArguments("perft: missing DEPTH");
  const int depth = static_cast<int>(ParseInteger(argv[1], 0, 60, "DEPTH"));
  Board board;
  Side side;
  StartPosition(board, side);
  int i = 2;
  if (i < argc) TakePosition(argc, argv, i, board, side);
  ExpectNoMoreArguments(argc, argv, i);
  const BitPosition p = ToBits(board, side);
  const auto start = std::chrono::steady_clock::now();
  const uint64_t leaves = Perft(p.own, p.opp, depth);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (timed) std::printf("time %.3f s\n", seconds);
  std::printf("%llu\n", static_cast<unsigned long long>(leaves));
  return 0;
}

int RunMoves(int argc, char** argv) {
  Board board;
  Side side;
  int i = 1;
  TakePosition(argc, argv, i, board, side);
  ExpectNoMoreArguments(argc, argv, i);
  MoveMap map;
  uint8_t count;
  GenerateMoveMap(board, side, map, count);
  std::string line;
  for (int column = 1; column <= 8; ++column)
    for (int row = 1; row <= 8; ++row)
      if (map.at(column, row)) {
        if (!line.empty()) line += ' ';
        line += SquareName(Square{static_cast<uint8_t>(column), static_cast<uint8_t>(row)});
      }
  std::printf("%s\n", line.c_str());
  return 0;
}

int RunStability(int argc, char** argv) {
  Board board;
  Side side;
  int i = 1;
  TakePosition(argc, argv, i, board, side);
  ExpectNoMoreArguments(argc, argv, i);
  const StabilityFeatures f = ComputeStability(board);
  for (Side s : {kBlack, kWhite}) {
    const SideFeatures& h = f.of(s);
    std::printf("%s %d %d %d %d %d %d\n", s == kBlack ? "black" : "white", h.Discs, h.Level1,
                h.Level2, h.Level3, h.Level4, h.Level5);
  }
  return 0;
}

int RunEval(int argc, char** argv) {
  Board board;
  Side side;
  int i = 1;
  TakePosition(argc, argv, i, board, side);
  ExpectNoMoreArguments(argc, argv, i);
  // As at a search leaf: the value for the side that has just moved.
  const double v = Evaluate(board, ComputeStability(board), Opponent(side));
  std::printf("%s\n", FormatReal(v, 0, 6).c_str());
  return 0;
}

const ToolRegistrar perftCommand({"perft", "perft DEPTH [POSITION] [--time]",
                                  "leaves of the move tree DEPTH plies deep (default: the standard "
                                  "start); passes are plies, a finished game is one leaf",
                                  RunPerft});
const ToolRegistrar movesCommand({"moves", "moves POSITION",
                                  "the legal squares of the side to move, in scan order",
                                  RunMoves});
const ToolRegistrar stabilityCommand(
    {"stability", "stability POSITION",
     "per side: discs and the discs held in 0, 1, 2, 3, 4 directions", RunStability});
const ToolRegistrar evalCommand({"eval", "eval POSITION",
                                 "ORVEX's evaluation for the side that has just moved (the "
                                 "opponent of the side to move)",
                                 RunEval});

}  // namespace
}  // namespace orv::tool

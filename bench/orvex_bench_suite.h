#pragma once
// ORVEX's fixed benchmark suite: midgame searches to a fixed depth and full
// endgame solves of 12 to 16 empty squares, each run by the bitboard engine
// and by the literal reference with the same seed. The total node count of
// the engine over the suite is the bench signature: it changes only when the
// searched tree changes.

#include <cstdint>

#include "board/board.h"

namespace orv::bench {

// Positions from random games with fixed seeds: 64 characters row by row
// from A1 to H8 (X black, O white, - empty), a blank, the side to move.
inline constexpr const char* kMidgamePositions[] = {
    "O--------OO--O----OOO----XXOXXX-OOOOX-----OOX------O------XO---- X",
    "--------O--------OXO----X-XXO-O--OXOXOOXOXXXOOO--O-O-O----O---O- X",
    "----------XO--X--OOOOXX-XOOXXXXXOOOOXXX---OOOXX---X----X-X------ X",
    "---------------O--XOOOO-OOXOXXO-O-XOXXO-O-XOXOOO-OO-OO-X-O--XXXX X",
    "----O---O---OO---OXXOO--OOOXXXXXOOOXOOX--XOXOX--X-OOXXXX--OX-O-O X",
    "O----O-XOO--XOOOOOOXXXOOOOXOXOO-OOOXXXX--XXXXX---XX-X-O--XXXX--- X",
};
inline constexpr int kMidgameDepth = 7;

// Two positions each of 12, 13 and 14 empty squares, one each of 15 and 16:
// about 36 million nodes in all, so that the reference runs in seconds.
inline constexpr const char* kEndgamePositions[] = {
    "---OXXXXXOOXXXOXOOOXOOXXOOXOOOXXOXXXXXOO-OXOOOOO-OOXOO----XXX--- X",
    "O-OXXXXXOOOOXXOO-OOXOOOOXOOOXXO--OOOOX-X-OO-OXXX-O-OXOXXO-OOO-O- X",
    "-X-XO-X---XXXXXX-X-XXXXO-OXXOX-OOOXXXOXO-OXOOXO-XOOXOXXXOOOOOOO- O",
    "--XO-XO-X-XXXXXOOOOXOXXO-OOOXXXO-OOOXXXO-OOOOXXO--OOXXOO---OXXOO O",
    "--OXX-X-OOOXXXXOOOOOXXX-OOOOOOXOOOOXOXXXOOOXXOX----XO-OO----OOOO X",
    "XOOX-O--OOOXXX--OOOOX-X-X-OXOOXXOXXXOOX--XXOXXOO--XXXXOO-OXXXO-O X",
    "XOOX-OOXXOOOOOX-XOOOOX--XOXXOX-X-O-XXXX-XXXXXXOO-OXXXO--O-OOO--- O",
    "-O-OOOO-XXOXXXO-OXXOXXOOO-XOXXO-OOOOOOO-OOXXXOO-O--OOOOX---O--O- X",
};

inline constexpr uint64_t kBenchSeed = 19012001;

// Reads one of the positions above.
void ParseBenchPosition(const char* text, Board& board, Side& side);

struct BenchFigures {
  uint64_t nodes = 0;
  double seconds = 0;
  double NodesPerSecond() const { return seconds > 0 ? nodes / seconds : 0; }
};

// Midgame searches of every midgame position to kMidgameDepth, by the engine
// or (reference true) by the literal reference.
BenchFigures RunMidgameSuite(bool reference);
// Full solves of every endgame position, likewise.
BenchFigures RunEndgameSuite(bool reference);

}  // namespace orv::bench

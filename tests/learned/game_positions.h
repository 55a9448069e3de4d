#pragma once
// Positions of random games as bitboards, for the tests of the searches over
// the learned evaluation.

#include <random>
#include <utility>

#include "board/bitboard.h"

namespace orv::test {

// The position after `plies` random moves from the start (fewer if the game
// ends), for the side to move.
inline void RandomGamePosition(std::mt19937_64& rng, int plies, Bits& own, Bits& opp) {
  own = SquareBit(Offset(5, 4)) | SquareBit(Offset(4, 5));
  opp = SquareBit(Offset(4, 4)) | SquareBit(Offset(5, 5));
  for (int i = 0; i < plies; ++i) {
    Bits legal = LegalMoves(own, opp);
    if (!legal) {
      if (!LegalMoves(opp, own)) return;
      std::swap(own, opp);
      legal = LegalMoves(own, opp);
    }
    int k = static_cast<int>(rng() % PopCount(legal));
    while (k--) legal &= legal - 1;
    const int x = LowestSquare(legal);
    const Bits f = Flips(own, opp, x);
    const Bits nextOwn = opp ^ f;
    opp = own | f | SquareBit(x);
    own = nextOwn;
  }
}

}  // namespace orv::test

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "board/board.h"
#include "engine_orvex/opening.h"
#include "engine_orvex/positions.h"
#include "platform/random.h"

namespace orv {
namespace {

Square Sq(const std::string& name) {
  return Square{static_cast<uint8_t>(name[0] - 'A' + 1), static_cast<uint8_t>(name[1] - '0')};
}

// The standard start with `line` played ("C4C3D3"), sides alternating from black.
Board AfterLine(const std::string& line, Side& toMove) {
  Board board;
  StandardPosition(board, toMove);
  for (size_t i = 0; i + 1 < line.size(); i += 2) {
    const Square s = Sq(line.substr(i, 2));
    uint8_t legal = 0;
    PlayMove(board, s.column, s.row, toMove, board, legal);
    EXPECT_EQ(legal, 1) << line;
    toMove = Opponent(toMove);
  }
  return board;
}

struct BookCase {
  const char* line;                  // moves from the standard start
  std::vector<const char*> answers;  // the book's possible answers, empty for none
  uint64_t draws;                    // numbers drawn by the call
};

// Each answer comes about 1/k of the time over many seeds, nothing else
// comes, and the draws are made whether or not a rule fires.
TEST(OpeningMove, AnswersAndTheirOdds) {
  const BookCase cases[] = {
      {"", {"C4"}, 0},
      {"E6", {"F6", "F4"}, 1},
      {"F5", {"F6", "D6"}, 1},
      {"C4", {"C3", "E3"}, 1},
      {"D3", {"C3", "C5"}, 1},
      {"C4C3", {"D3"}, 1},
      {"C4C5", {"D6"}, 1},
      {"C4E3", {"F4", "F5", "F6"}, 1},
      {"E6F4", {"C3", "D3", "E3"}, 1},
      {"E6D6", {"C5"}, 1},
      {"C4C3D3C5", {"B3", "B4", "F6", "D6"}, 1},
      {"C4C3D3E3", {"C2", "D2", "F6", "F4"}, 1},
      {"C4C3D3", {}, 0},      // 7 discs: no book, no draw
      {"F5F6E6F4", {}, 1},    // 8 discs where no rule fires
      {"C4C3D3C5B4", {}, 0},  // 9 discs
  };
  for (const BookCase& c : cases) {
    SCOPED_TRACE(c.line);
    Side side;
    const Board board = AfterLine(c.line, side);
    std::map<std::string, int> seen;
    const int runs = 600;
    for (int seed = 0; seed < runs; ++seed) {
      SeedRandom(seed);
      Square move{9, 9};
      double value = 1;
      OpeningMove(board, side, move, value);
      EXPECT_EQ(value, 0.0);
      EXPECT_EQ(RandomDrawCount(), c.draws);
      const std::string name = move.column ? SquareName(move) : "none";
      ++seen[name];
    }
    if (c.answers.empty()) {
      EXPECT_EQ(seen["none"], runs);
      continue;
    }
    EXPECT_EQ(seen.size(), c.answers.size());
    for (const char* a : c.answers) {
      EXPECT_NEAR(seen[a] / double(runs), 1.0 / c.answers.size(), 0.07) << a;
    }
  }
}

// The rules look at squares, not at legality: from a typed-in position the
// book can name an occupied square or one that flips nothing.
TEST(OpeningMove, IgnoresLegality) {
  const Board board = test::BoardFromText(
      "-------- -------- -------- -----X-- -----O-- -----O-- ------X- --------");
  Square move;
  double value;
  OpeningMove(board, kBlack, move, value);
  EXPECT_EQ(move, Sq("C4"));
}

}  // namespace
}  // namespace orv

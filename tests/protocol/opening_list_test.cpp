// The list of fair openings: the shipped list, broken lists refused with the
// file and line, and the draw of a pair's opening.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "board/bitboard.h"
#include "protocol/engine_session.h"
#include "protocol/match_runner.h"
#include "records/opening_list.h"

namespace orv {
namespace {

// The position after the opening's plies, played on a session's board.
BitPosition PositionAfter(const ListedOpening& opening) {
  EngineSession session;
  NewSessionGame(session);
  for (Square s : opening.moves) {
    std::string why;
    EXPECT_TRUE(PlaySessionMove(session, session.side, s, why))
        << opening.transcript << ": " << why;
  }
  return ToBits(session.board, session.side);
}

// The shipped lists: fair openings of 4 plies (the matches' default) and of
// 6 (the matches between weights), legal, each a position of its own under
// the board's symmetries.
TEST(OpeningList, ShippedListsHoldLegalFairOpenings) {
  const struct {
    const char* path;
    size_t plies, least;
  } lists[] = {{ORV_FAIR_OPENINGS, 4, 10}, {ORV_FAIR_OPENINGS_6, 6, 200}};
  for (const auto& shipped : lists) {
    std::vector<ListedOpening> list;
    std::string error;
    ASSERT_TRUE(ReadOpeningList(shipped.path, list, error)) << error;
    EXPECT_GE(list.size(), shipped.least) << shipped.path;
    std::set<std::pair<Bits, Bits>> positions;
    for (const ListedOpening& o : list) {
      EXPECT_EQ(o.moves.size(), shipped.plies) << o.transcript;
      EXPECT_LE(std::abs(o.value), 2.0) << o.transcript;
      const BitPosition p = PositionAfter(o);
      const BitPosition c = CanonicalPosition(p.own, p.opp);
      EXPECT_TRUE(positions.insert({c.own, c.opp}).second) << o.transcript << " twice";
    }
  }
}

TEST(OpeningList, ReadsCommentsBlankLinesAndAnyCase) {
  std::vector<ListedOpening> list;
  std::string error;
  ASSERT_TRUE(ParseOpeningList("# made by hand\n\nF5D6C3D3 +0.04\r\n  f5f6e6f4   -1.5 \n", "l.txt",
                               list, error))
      << error;
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].transcript, "f5d6c3d3");
  EXPECT_EQ(list[0].moves, (std::vector<Square>{{6, 5}, {4, 6}, {3, 3}, {4, 3}}));
  EXPECT_DOUBLE_EQ(list[0].value, 0.04);
  EXPECT_DOUBLE_EQ(list[1].value, -1.5);
}

TEST(OpeningList, RefusesABrokenListWithFileAndLine) {
  const struct {
    std::string text, error;
  } cases[] = {
      {"f5d6 0\nf5f5 0\n", "l.txt:2: ply 2: f5 is not a legal move for white"},
      {"f5d6c 0\n", "l.txt:1: no opening 'f5d6c' (a transcript, two characters a ply)"},
      {"# x\nf5zz 0\n", "l.txt:2: ply 2: no square 'zz'"},
      {"f5pa 0\n", "l.txt:1: ply 2: a pass while white has a legal move"},
      {"f5d6\n", "l.txt:1: no value after the opening"},
      {"f5d6 x\n", "l.txt:1: the value 'x' is no number of discs"},
      {"f5d6 99\n", "l.txt:1: the value '99' is no number of discs"},
      {"f5d6 1 2\n", "l.txt:1: more after the value: '2'"},
      {"# nothing\n\n", "l.txt: no openings"},
      {"", "l.txt: no openings"},
  };
  for (const auto& c : cases) {
    std::vector<ListedOpening> list;
    std::string error;
    EXPECT_FALSE(ParseOpeningList(c.text, "l.txt", list, error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
    EXPECT_TRUE(list.empty());
  }
  std::vector<ListedOpening> list;
  std::string error;
  EXPECT_FALSE(ReadOpeningList("/nonexistent/list.txt", list, error));
  EXPECT_EQ(error, "/nonexistent/list.txt: no such file (a list of openings is a plain file)");
  EXPECT_FALSE(ReadOpeningList("/", list, error));
  EXPECT_EQ(error, "/: no such file (a list of openings is a plain file)");
}

// Every round of as many pairs as openings plays each once, the order by the
// seed and the round; the match's pairs start from the drawn opening.
TEST(OpeningList, PairsDrawEveryOpeningOnceARound) {
  std::vector<ListedOpening> list;
  std::string error;
  ASSERT_TRUE(ReadOpeningList(ORV_FAIR_OPENINGS, list, error)) << error;
  const int n = static_cast<int>(list.size());
  std::vector<std::string> firstRound, again, otherSeed;
  for (int pair = 0; pair < 3 * n; ++pair) {
    const ListedOpening& o = PickListedOpening(list, 11, pair);
    EXPECT_EQ(&o, &PickListedOpening(list, 11, pair));
    if (pair < n) firstRound.push_back(o.transcript);
    if (pair >= 2 * n) again.push_back(o.transcript);
    if (pair < n) otherSeed.push_back(PickListedOpening(list, 12, pair).transcript);
  }
  for (std::vector<std::string>* round : {&firstRound, &again, &otherSeed}) {
    std::vector<std::string> sorted = *round;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_TRUE(std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end());
    EXPECT_EQ(static_cast<int>(sorted.size()), n);
  }
  EXPECT_NE(firstRound, again);
  EXPECT_NE(firstRound, otherSeed);

  MatchOptions options;
  options.seed = 11;
  options.openingList = list;
  EXPECT_EQ(PairOpening(options, 5), PickListedOpening(list, 11, 5).moves);
  options.openingList.clear();
  EXPECT_EQ(PairOpening(options, 5), DrawOpening(11, 5, options.openingPlies));
}

}  // namespace
}  // namespace orv

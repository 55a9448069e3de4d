// othello-tool analyze run as a program: the records of the programs' own
// whole-game tests, a whole game from the standard start, the exports, the
// value graph against a stored image, and broken records and arguments.

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "board/bitboard.h"
#include "board/board.h"
#include "book_fixture.h"
#include "engine/engine_contract.h"
#include "engine_orvex/endgame.h"
#include "eval/eval.h"
#include "game/settings.h"
#include "game/tournament_files.h"
#include "learned/learned_eval.h"
#include "platform/framebuffer.h"
#include "platform/search_log.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool Has(const std::vector<std::string>& lines, const std::string& line) {
  for (const std::string& l : lines)
    if (l == line) return true;
  return false;
}

struct ToolRun {
  int status = -1;
  std::string out, err;
};

class Analyze : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/orv_analyze_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  // othello-tool with `arguments` (already quoted as needed), no input.
  ToolRun Run(const std::string& arguments) {
    const fs::path out = dir_ / "stdout", err = dir_ / "stderr";
    const std::string command = std::string(ORV_TOOL_PATH) + " " + arguments + " >" + out.string() +
                                " 2>" + err.string() + " </dev/null";
    ToolRun run;
    const int raw = std::system(command.c_str());
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = Slurp(out);
    run.err = Slurp(err);
    return run;
  }

  fs::path dir_;
};

// ORVEX's solver, as a disc difference for the side to move (passes and the
// end of the game included).
int OrvexExact(const Board& board, Side side) {
  Square move;
  uint64_t nodes = 0;
  return SolveEndgameExactly(board, side, move, nodes);
}

std::string Signed(int v) { return (v > 0 ? "+" : "") + std::to_string(v); }

// Every exact ply line of the analysis against ORVEX's solver: the value of
// the best move, of the move played, and the discs lost. Returns how many
// exact lines there were.
int ExpectExactLinesMatchOrvex(const std::string& recordPath, const std::string& output) {
  MoveRecord record;
  std::string error;
  EXPECT_TRUE(ReadMoveRecord(recordPath, record, error)) << error;
  Board board;
  Side side;
  RecordStart(record, board, side);
  const std::vector<std::string> lines = LinesOf(output);
  int exactLines = 0;
  for (size_t i = 0; i < record.plies.size(); ++i) {
    const Square move = record.plies[i].move;
    char prefix[32];
    std::snprintf(prefix, sizeof prefix, "%3zu ", i + 1);
    std::string line;
    for (const std::string& l : lines)
      if (l.rfind(prefix, 0) == 0) line = l;
    EXPECT_FALSE(line.empty()) << "no line for ply " << i + 1;
    const size_t at = line.find("exact: best ");
    if (move != kNoMove && at != std::string::npos) {
      ++exactLines;
      const int best = OrvexExact(board, side);
      Board after;
      uint8_t legal = 0;
      PlayMove(board, move.column, move.row, side, after, legal);
      const int played = -OrvexExact(after, Opponent(side));
      const std::string figures = line.substr(line.find(' ', at + 12) + 1);
      EXPECT_EQ(figures, Signed(best) + ", played " + Signed(played) + ", lost " +
                             std::to_string(best - played))
          << line;
    }
    if (move != kNoMove) {
      uint8_t legal = 0;
      PlayMove(board, move.column, move.row, side, board, legal);
    }
    side = Opponent(side);
  }
  return exactLines;
}

std::string ExpectedRecord(const char* name) {
  return std::string(ORV_GAME_EXPECTED_DIR) + "/" + name;
}

// The records the programs' whole-game tests write, analysed by default:
// every ply exact.
TEST_F(Analyze, ProgramGamesWithTakeBacksPassesAndTypedStarts) {
  const struct {
    const char* record;
    std::vector<std::string> lines;  // lines the output must hold
    int exactLines;
  } cases[] = {
      // ORVEX plays white from a typed position; the human takes back once.
      {"orvex_game.txt",
       {"  2 white G7    -3000.000005  exact: best G7 -30, played -30, lost 0",
        "  3 black H8    -             exact: best H7 +30, played +24, lost 6",
        "result: black 44 : white 20 (black +24)", "exact phase: from ply 1 (6 empty squares)",
        "black lost 6 discs: 3.H8 (6)", "white lost 0 discs", "result fixed: from ply 4",
        "h6g7h8h7g8f8"},
       6},
      // ORVAN's forced replies, a human pass between them, take-backs over
      // the pass and from the pass wait.
      {"orvan_game.txt",
       {"  3 black pass  -             pass", "result: black 56 : white 8 (black +48)",
        "black lost 0 discs", "white lost 0 discs", "result fixed: from ply 1", "c3d3pab3a3"},
       4},
      // Nobody can move in the typed position.
      {"nobody_moves.txt",
       {"  1 black pass  -             pass", "result: black 2 : white 0 (black +64)",
        "exact phase: none"},
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.record);
    const ToolRun run = Run("analyze " + ExpectedRecord(c.record) + " --transcript --book off");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const std::vector<std::string> lines = LinesOf(run.out);
    for (const std::string& line : c.lines)
      EXPECT_TRUE(Has(lines, line)) << line << "\n" << run.out;
    EXPECT_EQ(ExpectExactLinesMatchOrvex(ExpectedRecord(c.record), run.out), c.exactLines);
  }
}

// A whole game from the standard start (random play, a pass before the last
// move), with a take-back of two plies after the 20th ply.
const char* const kKnownGame =
    "c4c3e6c5d3f5g4e2d6c7c6e3e1f7d2b6g8f3a6f1f4g6b8e8g5e7b5h3b2b4g7d1d7a7c1a4b3b1g2c2h4h1f2h7b7h6"
    "a5g1a1a2g3a8f6h5h8f8h2c8a3pad8";

// Writes kKnownGame as the game loop writes a move record (title with ORVEX
// as black, the program's plies with a value) and returns the final board.
Board WriteKnownGame(const std::string& path) {
  GameSettings settings;
  settings.moveRecordName = path;
  settings.matchTitle = "ORVEX - Jan Novak";
  settings.timeLimit = 600;
  TextFile file;
  CreateMoveRecord(file, settings);
  WriteSpeedLine(file, 4321);
  CloseTextFile(file);
  Board board;
  Side side;
  StandardPosition(board, side);
  const std::string t = kKnownGame;
  int ply = 0;
  for (size_t i = 0; i < t.size(); i += 2, ++ply) {
    const Square move = t.compare(i, 2, "pa") == 0 ? kNoMove
                                                   : Square{static_cast<uint8_t>(t[i] - 'a' + 1),
                                                            static_cast<uint8_t>(t[i + 1] - '0')};
    if (ply == 20) {  // two plies tried and taken back
      AppendPlyLine(settings, Square{1, 1}, 0);
      AppendPlyLine(settings, Square{8, 8}, 0);
      AppendBackLine(settings);
    }
    AppendPlyLine(settings, move, side == kBlack ? 1.5 + ply : 0);
    if (move != kNoMove) {
      uint8_t legal = 0;
      PlayMove(board, move.column, move.row, side, board, legal);
      EXPECT_EQ(legal, 1) << "ply " << ply + 1;
    }
    side = Opponent(side);
  }
  AppendPlyLine(settings, kNoMove, 0);
  AppendPlyLine(settings, kNoMove, 0);
  StabilityFeatures f;
  CountDiscs(board, f);
  AppendResultBlock(settings, f.black.Discs, f.white.Discs);
  return board;
}

TEST_F(Analyze, WholeGameFromTheStandardStart) {
  const std::string record = (dir_ / "p3.txt").string();
  const Board final = WriteKnownGame(record);
  StabilityFeatures f;
  CountDiscs(final, f);
  const std::string png = (dir_ / "graph.png").string();
  // All-zero weights: the midgame values (0 but where the search sees the
  // end) and the graph do not change with the shipped weights.
  const std::string weights = (dir_ / "zero.weights").string();
  std::string error;
  ASSERT_TRUE(learned::WriteWeightsFile(weights, learned::ZeroWeights(), error)) << error;
  const ToolRun run = Run("analyze " + record + " --exact 12 --depth 4 --weights " + weights +
                          " --transcript --ggf --book off --png " + png);
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> lines = LinesOf(run.out);

  // The transcript gives the game back as played, the take-back undone.
  EXPECT_TRUE(Has(lines, kKnownGame)) << run.out;
  // GGF: players, result, the standard start, the moves with the pass (PA).
  std::string ggf =
      "(;GM[Othello]PB[ORVEX]PW[Jan Novak]RE[" + Signed(FinalScore(f.black.Discs, f.white.Discs)) +
      ".00]TY[8]BO[8 ---------------------------O*------*O--------------------------- *]";
  const std::string t = kKnownGame;
  for (size_t i = 0; i < t.size(); i += 2)
    ggf += std::string(i % 4 == 0 ? "B[" : "W[") +
           (t.substr(i, 2) == "pa" ? "PA" : t.substr(i, 2)) + "]";
  EXPECT_TRUE(Has(lines, ggf + ";)")) << run.out;

  // Midgame plies through the analysis engine's search, in discs, the last
  // twelve empties exactly.
  const std::regex searchLine(
      R"(.* search: best [A-H][1-8] [+-]?[0-9]+\.[0-9][0-9], played [+-]?[0-9]+\.[0-9][0-9], )"
      R"(lost [0-9]+, depth 4)");
  int searchLines = 0;
  for (const std::string& l : lines)
    if (l.find(" search: best ") != std::string::npos) {
      ++searchLines;
      EXPECT_TRUE(std::regex_match(l, searchLine)) << l;
    }
  EXPECT_EQ(searchLines, 48);
  // The program (black) logged its values; the human's plies show none.
  auto startsWith = [&](const std::string& prefix) {
    for (const std::string& l : lines)
      if (l.rfind(prefix, 0) == 0) return true;
    return false;
  };
  EXPECT_TRUE(startsWith("  1 black C4    1.500000      search: best ")) << run.out;
  EXPECT_TRUE(startsWith("  2 white C3    -             search: best ")) << run.out;
  EXPECT_TRUE(Has(lines, " 60 white pass  -             pass")) << run.out;
  EXPECT_TRUE(Has(lines, "exact phase: from ply 49 (12 empty squares)")) << run.out;
  EXPECT_EQ(ExpectExactLinesMatchOrvex(record, run.out), 12);

  // The value graph against the stored image (ORV_UPDATE_EXPECTED=1 renews it).
  const std::string expected = std::string(ORV_EXPECTED_DIR) + "/known_game_graph.png";
  if (std::getenv("ORV_UPDATE_EXPECTED"))
    fs::copy_file(png, expected, fs::copy_options::overwrite_existing);
  auto actual = std::make_unique<Screen>(), stored = std::make_unique<Screen>();
  ASSERT_TRUE(ReadScreenPng(png, *actual));
  ASSERT_TRUE(ReadScreenPng(expected, *stored)) << expected;
  int differing = 0;
  for (int i = 0; i < kScreenWidth * kScreenHeight; ++i)
    differing += actual->pixels[i] != stored->pixels[i];
  EXPECT_EQ(differing, 0) << "graph differs from " << expected;
}

// The review page of a game reviewed exactly: the main board at the start,
// the one mistake with its board, its exact best line replayed to the end,
// and every legal move's value against ORVEX's solver; nothing is fetched.
TEST_F(Analyze, ReviewPageOfAnExactGame) {
  const std::string record = ExpectedRecord("orvex_game.txt");
  const std::string page = (dir_ / "review.html").string();
  const ToolRun run = Run("analyze " + record + " --book off --html " + page);
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string html = Slurp(page);
  ASSERT_FALSE(html.empty());
  for (const char* outside : {"http:", "https:", "src=", "@import", "url("})
    EXPECT_EQ(html.find(outside), std::string::npos) << outside;

  MoveRecord moves;
  std::string error;
  ASSERT_TRUE(ReadMoveRecord(record, moves, error)) << error;
  Board board;
  Side side;
  RecordStart(moves, board, side);
  auto discOf = [](Cell c) {
    return std::string(c == kBlack ? "black" : c == kWhite ? "white" : "empty");
  };
  // The main board: 64 cells, A1 first, the start position.
  const size_t mainBoard = html.find("id=\"board\">");
  ASSERT_NE(mainBoard, std::string::npos);
  const std::regex cell("data-square=\"([a-h][1-8])\" data-disc=\"(black|white|empty)\"");
  auto cellsFrom = [&](size_t at) {
    std::vector<std::pair<std::string, std::string>> cells;
    for (std::sregex_iterator it(html.begin() + at, html.end(), cell), end;
         it != end && cells.size() < 64; ++it)
      cells.emplace_back((*it)[1], (*it)[2]);
    return cells;
  };
  auto expectBoard = [&](size_t at, const Board& b) {
    const auto cells = cellsFrom(at);
    ASSERT_EQ(cells.size(), 64u);
    for (int i = 0; i < 64; ++i) {
      const int column = i % 8 + 1, row = i / 8 + 1;
      const std::string name{char('a' + column - 1), char('0' + row)};
      EXPECT_EQ(cells[i].first, name);
      EXPECT_EQ(cells[i].second, discOf(b.at(column, row))) << cells[i].first;
    }
  };
  expectBoard(mainBoard, board);

  // Ply 3, black H8, lost 6: the only mistake of 2 discs or more.
  EXPECT_EQ(html.find("data-mistake-ply=\"1\""), std::string::npos);
  const size_t mistake = html.find("data-mistake-ply=\"3\"");
  ASSERT_NE(mistake, std::string::npos);
  EXPECT_EQ(html.find("data-mistake-ply=", mistake + 1), std::string::npos);
  for (int i = 0; i < 2; ++i) {
    uint8_t legal = 0;
    PlayMove(board, moves.plies[i].move.column, moves.plies[i].move.row, side, board, legal);
    side = Opponent(side);
  }
  expectBoard(mistake, board);
  const std::string article = html.substr(mistake, html.find("</article>", mistake) - mistake);

  // The best line, best move first, is the exact best play to the end.
  std::smatch m;
  ASSERT_TRUE(std::regex_search(article, m, std::regex("data-line>([^<]*)<")));
  const std::string line = m[1];
  EXPECT_EQ(line.substr(0, 2), "H7") << line;
  Board b = board;
  Side s = side;
  const int best = OrvexExact(board, side);
  for (size_t i = 0; i < line.size(); i += 3) {
    const Square sq{static_cast<uint8_t>(line[i] - 'A' + 1),
                    static_cast<uint8_t>(line[i + 1] - '0')};
    if (line.compare(i, 4, "pass") == 0) {
      i += 2;
      s = Opponent(s);
      continue;
    }
    const int before = OrvexExact(b, s);
    uint8_t legal = 0;
    PlayMove(b, sq.column, sq.row, s, b, legal);
    ASSERT_EQ(legal, 1) << line;
    s = Opponent(s);
    EXPECT_EQ(-OrvexExact(b, s), before) << "not a best move at " << i / 3 << ": " << line;
  }
  EXPECT_TRUE(std::regex_search(article, m, std::regex("Best line \\(([^)]*)\\)")));
  EXPECT_EQ(m[1], Signed(best));

  // Every legal move with its exact value.
  const std::regex row(
      "data-move=\"([a-h][1-8])\"><td[^>]*>[A-H][1-8][^<]*</td><td class=\"num\">([^<]*)<");
  int rows = 0;
  for (std::sregex_iterator it(article.begin(), article.end(), row), end; it != end; ++it) {
    const std::string sq = (*it)[1];
    Board after;
    uint8_t legal = 0;
    PlayMove(board, sq[0] - 'a' + 1, sq[1] - '0', side, after, legal);
    EXPECT_EQ(legal, 1) << sq;
    EXPECT_EQ((*it)[2], Signed(-OrvexExact(after, Opponent(side)))) << sq;
    ++rows;
  }
  MoveMap map;
  uint8_t count = 0;
  GenerateMoveMap(board, side, map, count);
  EXPECT_EQ(rows, count);
  EXPECT_NE(article.find("data-played-line>H8"), std::string::npos) << article;
  // A point of the graph per ply, the start included.
  for (size_t k = 0; k <= 6; ++k)
    EXPECT_NE(html.find("<circle data-ply=\"" + std::to_string(k) + "\""), std::string::npos) << k;
}

// The review's ply lines without the logged column (only a move record has
// one) and without the two passes that end a game (only a move record writes
// them), then the totals and the transcript.
std::vector<std::string> PlyLines(const std::string& output) {
  std::vector<std::string> plies, rest;
  for (const std::string& l : LinesOf(output))
    if (std::regex_match(l, std::regex(R"( *[0-9]+ (black|white) .*)")))
      plies.push_back(l.substr(0, 16) + l.substr(30));
    else if (l.rfind("black lost", 0) == 0 || l.rfind("white lost", 0) == 0 ||
             l.rfind("result", 0) == 0 || std::regex_match(l, std::regex("([a-h][1-8]|pa)+")))
      rest.push_back(l);
  while (plies.size() >= 2 && plies.back().ends_with(" pass") &&
         plies[plies.size() - 2].ends_with(" pass"))
    plies.resize(plies.size() - 2);
  plies.insert(plies.end(), rest.begin(), rest.end());
  return plies;
}

// A transcript as people type it: upper case, a blank between the plies,
// two between some.
std::string Spaced(const std::string& transcript) {
  std::string text;
  for (size_t i = 0; i < transcript.size(); i += 2)
    text += (i ? i % 20 == 0 ? "  " : " " : "") +
            std::string{char(std::toupper(transcript[i])), char(std::toupper(transcript[i + 1]))};
  return text + "\n";
}

std::string GgfOfKnownGame(const std::string& extra) {
  std::string ggf = "(;GM[Othello]PB[ORVEX]PW[Jan Novak]" + extra +
                    "TY[8]BO[8 ---------------------------O*------*O--------------------------- *]";
  const std::string t = kKnownGame;
  for (size_t i = 0; i < t.size(); i += 2)
    ggf += std::string(i % 4 == 0 ? "B[" : "W[") +
           (t.substr(i, 2) == "pa" ? "PA" : t.substr(i, 2)) + "]";
  return ggf + ";)";
}

// The same game as a move record, a transcript, a line of a match's games
// file and a game of a GGF file gives the same review; a GGF game's given
// opening counts for nobody.
TEST_F(Analyze, EveryInputFormatGivesTheSameReview) {
  const std::string record = (dir_ / "p3.txt").string();
  const Board final = WriteKnownGame(record);
  StabilityFeatures f;
  CountDiscs(final, f);
  const std::string result = std::to_string(f.black.Discs) + "-" + std::to_string(f.white.Discs);
  const std::string options = " --exact 8 --depth 2 --transcript --book off";
  const ToolRun base = Run("analyze " + record + options);
  ASSERT_EQ(base.status, 0) << base.err;
  const std::vector<std::string> want = PlyLines(base.out);
  ASSERT_GT(want.size(), 60u);

  const struct {
    const char* name;
    std::string text;
    const char* game;
  } inputs[] = {
      {"game.txt", std::string(kKnownGame) + "\n", ""},
      {"upper.txt", "\n  " + std::string(kKnownGame) + "  \r\n\n", ""},
      {"spaced.txt", Spaced(kKnownGame), ""},
      {"games.txt", "f5d6c3 3-2\n" + std::string(kKnownGame) + " " + result + "\n", " --game 2"},
      {"games.ggf",
       "(;GM[Othello]PB[a]PW[b]TY[8]BO[8 " + std::string(27, '-') + "O*------*O" +
           std::string(27, '-') + " *]B[f5];)\n" + GgfOfKnownGame("DT[2026-12-26]"),
       " --game 2"},
  };
  for (const auto& in : inputs) {
    SCOPED_TRACE(in.name);
    const std::string path = (dir_ / in.name).string();
    std::ofstream(path, std::ios::binary) << in.text;
    const ToolRun run = Run("analyze " + path + options + in.game);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(PlyLines(run.out), want) << run.out;
  }

  // Four plies given: marked so, and no one's loss.
  const std::string given = (dir_ / "given.ggf").string();
  std::ofstream(given, std::ios::binary) << GgfOfKnownGame("GIVEN[4]");
  const std::string page = (dir_ / "given.html").string();
  const ToolRun run = Run("analyze " + given + options + " --html " + page);
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> lines = LinesOf(run.out);
  int givenLines = 0;
  for (const std::string& l : lines) givenLines += l.find(" given: best ") != std::string::npos;
  EXPECT_EQ(givenLines, 4) << run.out;
  for (const std::string& l : lines)
    if (l.rfind("black lost", 0) == 0 || l.rfind("white lost", 0) == 0) {
      for (const char* early : {" 1.", " 2.", " 3.", " 4."})
        EXPECT_EQ(l.find(early), std::string::npos) << l;
    }
  const std::string html = Slurp(page);
  for (int ply = 1; ply <= 4; ++ply)
    EXPECT_EQ(html.find("data-mistake-ply=\"" + std::to_string(ply) + "\""), std::string::npos);
  EXPECT_NE(html.find("<td>ORVEX</td>"), std::string::npos);
}

// A match's games file: GGF appended run after run, each game reviewed with
// its players and its given opening.
TEST_F(Analyze, MatchGamesFileIsReviewed) {
  const std::string games = (dir_ / "games.ggf").string();
  const std::string match = std::string("match --opponent \"") + ORV_TOOL_PATH +
                            " gtp --engine orvan\" --games 2 --minutes 0.02 --openings 3 "
                            "--games-file " +
                            games;
  for (int run = 0; run < 2; ++run)
    ASSERT_EQ(Run(match + " --seed " + std::to_string(run)).status, 0);
  const std::vector<std::string> lines = LinesOf(Slurp(games));
  ASSERT_EQ(lines.size(), 4u);
  for (const std::string& l : lines)
    EXPECT_TRUE(std::regex_match(
        l,
        std::regex(R"(\(;GM\[Othello\]PB\[(ORVEX|ORVAN)\]PW\[(ORVEX|ORVAN)\]RE\[[+-]?[0-9]+\.00\])"
                   R"(DT\[[0-9]{4}-[0-9]{2}-[0-9]{2}\]TI\[0:01\.20\]GIVEN\[3\]TY\[8\]BO\[.*;\))")))
        << l;
  const ToolRun review = Run("analyze " + games + " --game 4 --depth 2 --exact 6 --book off");
  ASSERT_EQ(review.status, 0) << review.err;
  const std::vector<std::string> out = LinesOf(review.out);
  EXPECT_EQ(out[0], "ORVAN - ORVEX");
  int given = 0;
  for (const std::string& l : out) given += l.find(" given: best ") != std::string::npos;
  EXPECT_EQ(given, 3) << review.out;
}

// Broken inputs of each format: one line naming the file and the line (where
// a line is to blame), status 2.
TEST_F(Analyze, BrokenInputsOfEachFormat) {
  const std::string start =
      "BO[8 " + std::string(27, '-') + "O*------*O" + std::string(27, '-') + " *]";
  const struct {
    const char* what;
    std::string text;
    const char* game;
    std::string error;  // after "othello-tool: analyze: FILE"
  } cases[] = {
      {"a transcript's bad square", "f5d6zz\n", "", ":1: ply 3 is no square or 'pa': 'zz'"},
      {"a transcript cut in a ply", "f5d\n", "",
       ":1: not a transcript (two characters a ply, 'pa' a pass): 'f5d'"},
      {"an illegal ply in a transcript", "f5f5\n", "",
       ":1: ply 2: F5 is not a legal move for white"},
      {"an illegal ply in a spaced transcript", "F5 D6 C3 C3\n", "",
       ":1: ply 4: C3 is not a legal move for white"},
      {"a pass with a move at hand", "\nf5pa\n", "",
       ":2: ply 2: a pass while white has a legal move"},
      {"a spaced transcript cut in a ply", "f5 d6 c\n", "",
       ":1: not a game line 'TRANSCRIPT B-W': 'f5 d6 c'"},
      {"two transcript lines", "f5d6\nc3\n", "",
       ":2: a transcript is one line; found a second: 'c3'"},
      {"a transcript has one game", "f5d6\n", " --game 2", ": no game 2 (the file holds 1)"},
      {"a games line without a result", "f5d6 3-2\nf5d6 x-y\n", " --game 2",
       ":2: not a game line 'TRANSCRIPT B-W': 'f5d6 x-y'"},
      {"more discs than the board holds", "f5d6 3-2\nf5d6 40-30 white forfeits\n", " --game 2",
       ":2: not a game line 'TRANSCRIPT B-W': 'f5d6 40-30 white forfeits'"},
      {"an illegal ply in a games file", "f5d6 3-2\nf5a1 3-2\n", " --game 2",
       ":2: ply 2: A1 is not a legal move for white"},
      {"a wrong result in a games file", "f5d6 3-3\nf5d6 4-1\n", " --game 2",
       ":2: the result 4 : 1 is not the game's 3 : 3"},
      {"several games, none chosen", "f5d6 3-2\nf5d6 3-2\n", "",
       ": 2 games in the file; choose one with --game N"},
      {"a GGF game not closed", "(;GM[Othello]" + start + "B[f5]", "", ": no end ;) to game 1"},
      {"a bad GGF move", "(;GM[Othello]" + start + ";)\n\n(;GM[Othello]" + start + "B[z9];)",
       " --game 2", ":3: bad move B[z9]"},
      {"an illegal GGF move", "(;GM[Othello]" + start + "B[a1];)", "",
       ":1: ply 1: A1 is not a legal move for black"},
      {"a bad given opening", "(;GM[Othello]GIVEN[x]" + start + ";)", "", ":1: bad GIVEN[x]"},
      {"no such GGF game", "(;GM[Othello]" + start + ";)(;GM[Othello]" + start + ";)", " --game 5",
       ": no game 5 (the file holds 2)"},
  };
  const std::string path = (dir_ / "game.txt").string();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(path, std::ios::binary) << c.text;
    const ToolRun run = Run("analyze " + path + c.game);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "othello-tool: analyze: " + path + c.error + "\n");
  }
}

// Broken records and arguments: exit status 2 and one line on standard error
// naming the file and line, nothing on standard output.
TEST_F(Analyze, BrokenRecordsGiveOneLineAndStatusTwo) {
  const std::string good = Slurp(ExpectedRecord("orvex_game.txt"));
  auto replace = [&](const std::string& from, const std::string& to) {
    std::string text = good;
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return text.replace(at, from.size(), to);
  };
  const struct {
    const char* what;
    std::string text;
    std::string error;  // the line after "othello-tool: analyze: FILE:"
  } cases[] = {
      {"empty file", "", " the file is empty"},
      {"a file of blanks", " \r\n\n\t\n", " the file is empty"},
      {"a header only in part", "ORVEX - Jan Novak\r\n",
       "2: not a move record: it ends where the time limit line should follow"},
      {"no record at all", "hello\r\nworld\r\n",
       "2: not a move record: the time limit line expected, found 'world'"},
      {"truncated in the start position", good.substr(0, good.find("1 1 1 2 2 2 2 2")),
       "8: the record ends where a row of the start position should follow"},
      {"garbage line", replace("8 6        0.000000", "8 6  zero"),
       "20: not a ply line (column, row, value) or 'back': '8 6  zero'"},
      {"square off the board", replace("8 6 ", "9 6 "),
       "20: not a ply line (column, row, value) or 'back': '9 6        0.000000'"},
      {"illegal ply", replace("8 6        0.000000", "1 1        0.000000"),
       "20: ply 1: A1 is not a legal move for black"},
      {"pass while a move is legal", replace("7 8        0.000000", "0 0        0.000000"),
       "24: ply 5: a pass while black has a legal move"},
      {"result before the game is over", replace("0 0        0.000000\r\n0 0", "0 0"),
       "28: the result before two passes in a row: the game is not over"},
      {"wrong result", replace("Vysledek    44 :   20", "Vysledek    40 :   24"),
       "29: the result 40 : 24 is not the game's 44 : 20"},
      {"garbled result", replace("Vysledek    44 :   20", "Vysledek 44-20"),
       "29: not the result line 'Vysledek  B : W': 'Vysledek 44-20'"},
      {"bad start cell", replace("1 1 1 2 2 2 2 2 ", "1 1 1 2 2 7 2 2 "),
       "8: a cell is not 0, 1 or 2: '1 1 1 2 2 7 2 2 '"},
      {"binary junk", std::string("ORVEX\r\n\x01\x02\0\xff", 11),
       "2: not a move record: the time limit line expected, found '\?\?\?\?'"},
      {"a huge line without an end", good.substr(0, good.find("8 6")) + std::string(5000000, '7'),
       "20: a line longer than 1024 characters"},
      {"a huge first line", std::string(2000, 'T') + "\r\n",
       "1: not a move record: a line longer than 1024 characters"},
      {"a second result block", good + "\r\nVysledek    44 :   20\r\n",
       "31: the record goes on after the result: 'Vysledek    44 :   20'"},
      {"plies after the result", good + "1 1        0.000000\r\n",
       "30: the record goes on after the result: '1 1        0.000000'"},
      {"a NUL in the result",
       replace("Vysledek    44 :   20", std::string("Vysledek    44 :   20\0junk", 26)),
       "29: not the result line 'Vysledek  B : W': 'Vysledek    44 :   20?junk'"},
      {"a control byte in a ply's row", replace("8 6 ", "8 \v6 "),
       "20: not a ply line (column, row, value) or 'back': '8 ?6        0.000000'"},
      {"a NUL in a ply's value",
       replace("8 6        0.000000", std::string("8 6        0.0\0", 15)),
       "20: not a ply line (column, row, value) or 'back': '8 6        0.0?'"},
  };
  const std::string path = (dir_ / "p9.txt").string();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(path, std::ios::binary) << c.text;
    const ToolRun run = Run("analyze " + path);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "othello-tool: analyze: " + path + ":" + c.error + "\n");
  }

  // A long path is shortened in the middle; the line number and the message stay.
  fs::path deep = dir_;
  for (int i = 0; i < 8; ++i) deep /= std::string(40, 'a' + i);
  fs::create_directories(deep);
  const std::string longPath = (deep / "p9.txt").string();
  std::ofstream(longPath, std::ios::binary) << replace("8 6        0.000000", "8 6  zero");
  const ToolRun run = Run("analyze " + longPath);
  EXPECT_EQ(run.status, 2);
  const std::string tail = ":20: not a ply line (column, row, value) or 'back': '8 6  zero'\n";
  ASSERT_GT(run.err.size(), tail.size());
  EXPECT_EQ(run.err.substr(run.err.size() - tail.size()), tail) << run.err;
  EXPECT_EQ(run.err.rfind("othello-tool: analyze: " + longPath.substr(0, 20), 0), 0u) << run.err;
  EXPECT_NE(run.err.find("..."), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("/p9.txt:20:"), std::string::npos) << run.err;
  EXPECT_LT(run.err.size(), 200u) << run.err;
}

// A record that ends before its result (a round ended early; a move record
// cut after the two passes) is reviewed up to its last ply and said to be
// so; only a finished game has a result fixed from some ply.
TEST_F(Analyze, RecordWithoutItsResultIsReviewedAsFarAsItGoes) {
  const std::string good = Slurp(ExpectedRecord("orvex_game.txt"));
  const struct {
    const char* what;
    std::string text;
    std::vector<std::string> lines;  // the output holds these, the ply lines up to `plies`
    int plies;
    bool finished;
  } cases[] = {
      {"ended after ply 3",
       good.substr(0, good.find("8 7 ")),
       {"result: none, the game is unfinished after ply 3: black 40 : white 21 on the board, "
        "white to move",
        "record: no result line, it ends after ply 3"},
       3,
       false},
      {"ended after a take-back",
       good.substr(0, good.find("8 6 ")),
       {"result: none, the game is unfinished after ply 0: black 25 : white 33 on the board, "
        "black to move",
        "record: no result line, it ends after ply 0"},
       0,
       false},
      {"cut after the two passes",
       good.substr(0, good.find("\r\nVysledek")),
       {"result: black 44 : white 20 (black +24)", "record: no result line, it ends after ply 8",
        "result fixed: from ply 4"},
       8,
       true},
  };
  const std::string path = (dir_ / "p9.txt").string(), page = (dir_ / "p9.html").string();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(path, std::ios::binary) << c.text;
    const ToolRun run = Run("analyze " + path + " --book off --html " + page);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> lines = LinesOf(run.out);
    for (const std::string& line : c.lines) EXPECT_TRUE(Has(lines, line)) << line << run.out;
    int plyLines = 0, fixedLines = 0;
    for (const std::string& l : lines) {
      plyLines += std::regex_match(l, std::regex(R"( *[0-9]+ (black|white) .*)"));
      fixedLines += l.rfind("result fixed:", 0) == 0;
    }
    EXPECT_EQ(plyLines, c.plies) << run.out;
    EXPECT_EQ(fixedLines, c.finished ? 1 : 0) << run.out;
    const std::string html = Slurp(page);
    EXPECT_NE(html.find("; the record has no result line</p>"), std::string::npos);
    EXPECT_EQ(html.find("data-unfinished>Unfinished after ply ") != std::string::npos, !c.finished);
    EXPECT_EQ(html.find("data-fixed-from=\"0\"") != std::string::npos, !c.finished);
  }

  // An unfinished transcript: no result line to miss, none fixed, the
  // export with no result.
  std::ofstream(path, std::ios::binary) << "f5 d6 c3\n";
  const ToolRun run = Run("analyze " + path + " --ggf --book off");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("\nresult: none, the game is unfinished after ply 3: black 5 : white 2 on "
                         "the board, white to move\n"),
            std::string::npos)
      << run.out;
  for (const char* absent : {"record:", "result fixed", "RE["})
    EXPECT_EQ(run.out.find(absent), std::string::npos) << absent << "\n" << run.out;
}

// An output that cannot be written is found before the work (status 2,
// nothing printed, no file left behind by the check); one that fails after
// it (a full disk) gives the review, one line and status 1.
TEST_F(Analyze, UnwritableGraphs) {
  const std::string record = ExpectedRecord("orvex_game.txt");
  const std::string missing = (dir_ / "no" / "dir.png").string();
  ToolRun run = Run("analyze " + record + " --png " + missing);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err,
            "othello-tool: analyze: cannot write " + missing + ": No such file or directory\n");
  run = Run("analyze " + record + " --png " + dir_.string());
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "othello-tool: analyze: cannot write " + dir_.string() + ": Is a directory\n");

  for (const char* output : {"--png", "--html"}) {
    run = Run("analyze " + record + " " + output + " /dev/full");
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(Has(LinesOf(run.out), "result fixed: from ply 4")) << run.out;
    EXPECT_EQ(run.err, "othello-tool: analyze: cannot write /dev/full: No space left on device\n");
  }

  // A record found illegal after the check: a new file is gone again, an old
  // one is as it was.
  std::string illegal = Slurp(record);
  illegal.replace(illegal.find("8 6        0.000000"), 3, "1 1");
  const std::string broken = (dir_ / "broken.txt").string();
  std::ofstream(broken, std::ios::binary) << illegal;
  const fs::path fresh = dir_ / "fresh.png", old = dir_ / "old.png";
  std::ofstream(old, std::ios::binary) << "keep";
  for (const fs::path& png : {fresh, old}) {
    run = Run("analyze " + broken + " --png " + png.string());
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find(":20: ply 1: A1 is not a legal move for black"), std::string::npos)
        << run.err;
  }
  EXPECT_FALSE(fs::exists(fresh));
  EXPECT_EQ(Slurp(old), "keep");
}

// The known game through a small book of its opening (book_fixture.h):
// each ply's source in the summary, where each side left the book, the GGF
// record's comment; without the book none of it.
TEST_F(Analyze, TheOpeningBookMarksItsPlies) {
  const std::string record = (dir_ / "p3.txt").string(), book = (dir_ / "book.bin").string();
  WriteKnownGame(record);
  const test::KnownGameBook k = test::MakeKnownGameBook();
  std::string error;
  ASSERT_TRUE(WriteBookFile(book, k.book, error)) << error;
  const std::string options = " --exact 8 --depth 3 --ggf";
  const ToolRun run = Run("analyze " + record + options + " --book " + book);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const std::vector<std::string> lines = LinesOf(run.out);
  auto plyLine = [&](int ply) {
    char prefix[8];
    std::snprintf(prefix, sizeof prefix, "%3d ", ply);
    for (const std::string& l : lines)
      if (l.rfind(prefix, 0) == 0) return l.substr(30);  // the analysis column
    return std::string();
  };
  const std::string other = SquareName(SquareOf(k.other)), leaf = SquareName(SquareOf(k.leaf10));
  EXPECT_EQ(plyLine(1), "book: best C4 +1.00, played +1.00, lost 0, depth 18");
  EXPECT_EQ(plyLine(2), "book: best C3 -1.00, played -1.00, lost 0, depth 18");
  EXPECT_EQ(plyLine(3), "left the book: best " + other +
                            " +1.00 (book, depth 16), played -2.00 (book, depth 18), lost 3");
  EXPECT_TRUE(std::regex_match(
      plyLine(10),
      std::regex("left the book: best " + leaf +
                 R"( \+2\.34 \(book, depth 18\), played [+-][0-9.]+ \(depth 3\), lost [0-9]+)")))
      << plyLine(10);
  EXPECT_EQ(plyLine(11).rfind("search: best ", 0), 0u) << plyLine(11);
  const std::string summary =
      "book moves: plies 1-2; black left the book at ply 3 (E6); white left the book at ply 10 "
      "(C7)";
  EXPECT_TRUE(Has(lines, summary)) << run.out;
  EXPECT_NE(run.out.find("]C[" + summary + "]TY[8]"), std::string::npos) << run.out;

  const ToolRun off = Run("analyze " + record + options + " --book off");
  ASSERT_EQ(off.status, 0) << off.err;
  EXPECT_EQ(off.out.find("book"), std::string::npos) << off.out;
  EXPECT_EQ(plyLine(11), LinesOf(off.out)[12].substr(30));  // the search's as without the book
}

TEST_F(Analyze, BadArgumentsGiveOneLineAndStatusTwo) {
  const std::string record = ExpectedRecord("orvex_game.txt");
  const std::string arguments[] = {
      "analyze",
      "analyze " + (dir_ / "missing.txt").string(),
      "analyze " + dir_.string(),
      "analyze /dev/zero",
      "analyze " + record + " --exact",
      "analyze " + record + " --exact 99",
      "analyze " + record + " --depth x",
      "analyze " + record + " --png",
      "analyze " + record + " extra",
      "analyze " + record + " --png " + (dir_ / "no" / "such" / "dir.png").string(),
      "analyze " + record + " --html " + (dir_ / "no" / "such" / "page.html").string(),
      "analyze " + record + " --html " + dir_.string(),
      "analyze " + record + " --mistakes 3",
      "analyze " + record + " --html " + (dir_ / "p.html").string() + " --mistakes 0",
      "analyze " + record + " --book " + (dir_ / "missing.bin").string(),
      "analyze " + record + " --book " + record,  // no book file
      "analyze " + record + " --book",
      "analyze " + record + " --book-randomness 1",
  };
  for (const std::string& a : arguments) {
    SCOPED_TRACE(a);
    const ToolRun run = Run(a);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(LinesOf(run.err).size(), 1u) << run.err;
  }
}

}  // namespace
}  // namespace orv

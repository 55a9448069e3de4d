// The GTP and NBoard engines answer by the line, the GGF reader, the GTP
// client against child processes, and the match runner's figures.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "eval/eval.h"
#include "orvex_program.h"
#include "platform/child_process.h"
#include "platform/clock.h"
#include "platform/random.h"
#include "protocol/gtp_client.h"
#include "protocol/gtp_engine.h"
#include "protocol/match_runner.h"
#include "protocol/nboard_engine.h"
#include "protocol/program_engine.h"
#include "records/record_text.h"

namespace orv {
namespace {

// A1 is black's only move (B1 white, C1 black); black takes every disc.
const char* const kForcedBlack = "-OX-----";
// Black on B1 and white on A1: black has no move, white has C1.
const char* const kBlackPasses = "OX------";

Board RowOne(const char* row) {
  Board board;
  for (int column = 1; column <= 8; ++column)
    board.at(column, 1) = row[column - 1] == 'X'   ? kBlack
                          : row[column - 1] == 'O' ? kWhite
                                                   : kEmpty;
  return board;
}

// ORVEX's engine for a session, alive until the tests end.
Engine& Orvex(const std::string& logFile = "") {
  static std::vector<std::unique_ptr<ProgramEngine>> engines;
  engines.push_back(std::make_unique<ProgramEngine>(kOrvexProgram, logFile));
  return *engines.back();
}

class ProtocolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SeedRandom(1);
    // A clock that stands still: every answer's time is 0.00.
    UseManualClock(1000);
  }
  void TearDown() override { UseSystemClock(); }
};

struct Exchange {
  const char* command;
  const char* answer;
};

void RunScript(GtpEngine& engine, const std::vector<Exchange>& script) {
  for (const Exchange& e : script) EXPECT_EQ(AnswerGtp(engine, e.command), e.answer) << e.command;
}

TEST_F(ProtocolTest, GtpAnswersAndRefusals) {
  GtpEngine engine;
  StartSession(engine.session, Orvex());
  RunScript(engine, {
                        {"protocol_version", "= 2\n\n"},
                        {"7 name", "=7 ORVEX\n\n"},
                        {"version", "= 19.1.2001\n\n"},
                        {"known_command genmove", "= true\n\n"},
                        {"known_command reg_genmove", "= false\n\n"},
                        {"  # a comment", ""},
                        {"", ""},
                        {"boardsize 8 # the only size", "=\n\n"},
                        {"boardsize 19", "? unacceptable size\n\n"},
                        {"boardsize 0", "? unacceptable size\n\n"},
                        {"boardsize -1", "? unacceptable size\n\n"},
                        {"boardsize 1001", "? unacceptable size\n\n"},
                        {"boardsize eight", "? syntax error\n\n"},
                        {"boardsize 8x", "? syntax error\n\n"},
                        {"set_game Othello", "=\n\n"},
                        {"set_game Go", "? unsupported game\n\n"},
                        {"list_games", "= Othello\n\n"},
                        {"komi 6.5", "=\n\n"},
                        {"komi x", "? syntax error\n\n"},
                        {"clear_board", "=\n\n"},
                        {"play black F5", "=\n\n"},
                        {"play b f5", "? illegal move (occupied square)\n\n"},
                        {"play w a1", "? illegal move\n\n"},
                        {"play w i4", "? illegal move (off the board)\n\n"},
                        {"play w d9", "? illegal move (off the board)\n\n"},
                        {"play w pass", "? illegal move (a move exists)\n\n"},
                        {"play w", "? syntax error\n\n"},
                        {"play red d6", "? syntax error\n\n"},
                        {"play w d6 x", "? syntax error\n\n"},
                        {"play w 6d", "? syntax error\n\n"},
                        {"12", "?12 syntax error\n\n"},
                        {"frobnicate", "? unknown command\n\n"},
                        {"3 frobnicate", "?3 unknown command\n\n"},
                        {"final_score", "? cannot score: the game is not over\n\n"},
                        {"play WHITE d6", "=\n\n"},
                        {"undo", "=\n\n"},
                        {"undo", "=\n\n"},
                        {"undo", "? cannot undo\n\n"},
                        {"time_settings 120 0 0", "=\n\n"},
                        {"time_settings 120 0", "? syntax error\n\n"},
                        {"time_left black 100 0", "=\n\n"},
                        {"time_left black soon 0", "? syntax error\n\n"},
                    });
  // The refused lines left the standard start with black to move.
  Board start;
  Side side;
  StandardPosition(start, side);
  EXPECT_EQ(engine.session.board, start);
  EXPECT_EQ(engine.session.side, kBlack);
  EXPECT_EQ(engine.session.timeLimit[kBlack], 120);
  EXPECT_EQ(engine.session.usedTime[kBlack], 20);
  // Without time settings, and with "no time" (0 0 0): five minutes a side.
  GtpEngine fresh;
  StartSession(fresh.session, Orvex());
  EXPECT_EQ(fresh.session.timeLimit[kWhite], 5 * 60);
  RunScript(engine, {{"time_settings 0 0 0", "=\n\n"}, {"time_left white 1e308 0", "=\n\n"}});
  EXPECT_EQ(engine.session.timeLimit[kWhite], 5 * 60);
  // A time left beyond any clock counts as the longest clock.
  EXPECT_EQ(engine.session.usedTime[kWhite], 5 * 60 - kMaxClockSeconds);
  EXPECT_EQ(AnswerGtp(engine, "quit"), "=\n\n");
  EXPECT_TRUE(engine.quit);
}

TEST_F(ProtocolTest, GtpShowboardAndFinalScore) {
  GtpEngine engine;
  StartSession(engine.session, Orvex());
  SetSessionPosition(engine.session, RowOne(kForcedBlack), kBlack);
  EXPECT_EQ(AnswerGtp(engine, "showboard"),
            "=\n   A B C D E F G H\n"
            " 1 . O X . . . . . 1\n 2 . . . . . . . . 2\n 3 . . . . . . . . 3\n"
            " 4 . . . . . . . . 4\n 5 . . . . . . . . 5\n 6 . . . . . . . . 6\n"
            " 7 . . . . . . . . 7\n 8 . . . . . . . . 8\n"
            "   A B C D E F G H\nX black 1, O white 1; black to move\n\n");
  EXPECT_EQ(AnswerGtp(engine, "genmove b"), "= A1\n\n");
  // White has no disc left: the empty squares go to black.
  EXPECT_EQ(AnswerGtp(engine, "final_score"), "= B+64\n\n");
  EXPECT_EQ(AnswerGtp(engine, "genmove w"), "= PASS\n\n");
}

TEST_F(ProtocolTest, SearchLogGoesToTheFileOrNowhere) {
  const std::string name = ::testing::TempDir() + "protocol_gtp.log";
  std::remove(name.c_str());
  auto slurp = [&] {
    std::string text;
    std::FILE* f = std::fopen(name.c_str(), "rb");
    if (f == nullptr) return text;
    for (int c; (c = std::fgetc(f)) != EOF;) text += static_cast<char>(c);
    std::fclose(f);
    return text;
  };
  // The chooser's line for a forced move, then the session's line for the
  // ply; a second session appends.
  const std::string orvex = "Vynuceny tah : 1 1\r\n\r\nply 1: ORVEX black a1, value ";
  GtpEngine engine;
  StartSession(engine.session, Orvex(name));
  SetSessionPosition(engine.session, RowOne(kForcedBlack), kBlack);
  EXPECT_EQ(AnswerGtp(engine, "genmove b"), "= A1\n\n");
  const std::string first = slurp();
  EXPECT_EQ(first.rfind(orvex, 0), 0u) << first;
  EXPECT_NE(first.find(", forced, "), std::string::npos) << first;
  EXPECT_EQ(first.substr(first.size() - 4), " s\r\n") << first;
  GtpEngine again;
  StartSession(again.session, Orvex(name));
  SetSessionPosition(again.session, RowOne(kForcedBlack), kBlack);
  AnswerGtp(again, "genmove b");
  const std::string both = slurp();
  EXPECT_EQ(both.rfind(first, 0), 0u);
  EXPECT_EQ(both.find(orvex, first.size()), first.size()) << both;
  std::remove(name.c_str());

  GtpEngine quiet;
  ProgramEngine silent(kOrvexProgram, "");
  StartSession(quiet.session, silent);
  AnswerGtp(quiet, "genmove b");
  EXPECT_EQ(silent.SearchLogText(), "");
}

TEST_F(ProtocolTest, GtpGenmoveIsTheChoosersTurnAndAlwaysLegal) {
  GtpEngine engine;
  StartSession(engine.session, Orvex());
  // The side without a move passes; the forced move is played without a search.
  SetSessionPosition(engine.session, RowOne(kBlackPasses), kBlack);
  EXPECT_EQ(AnswerGtp(engine, "genmove black"), "= PASS\n\n");
  EXPECT_EQ(engine.session.side, kWhite);
  EXPECT_EQ(AnswerGtp(engine, "genmove white"), "= C1\n\n");

  // A whole game of genmoves on a running clock: every answer is a legal move
  // or a pass without one, as our own board checks.
  UseManualClock(0, 0.01);
  AnswerGtp(engine, "clear_board");
  AnswerGtp(engine, "time_settings 20 0 0");
  Side side = kBlack;
  int plies = 0;
  while (!GameOver(engine.session.board)) {
    const Board before = engine.session.board;
    const std::string answer = AnswerGtp(engine, side == kBlack ? "genmove b" : "genmove w");
    ASSERT_EQ(answer.substr(0, 2), "= ");
    const std::string vertex = answer.substr(2, answer.size() - 4);
    EngineSession check;
    check.board = before;
    std::string why;
    Square move = kNoMove;
    if (vertex != "PASS")
      move =
          Square{static_cast<uint8_t>(vertex[0] - 'A' + 1), static_cast<uint8_t>(vertex[1] - '0')};
    ASSERT_TRUE(PlaySessionMove(check, side, move, why)) << vertex << ": " << why;
    EXPECT_EQ(check.board, engine.session.board);
    side = Opponent(side);
    ASSERT_LT(++plies, 130);
  }
  EXPECT_GT(engine.session.usedTime[kBlack], 0);
}

// GTP's play takes either colour: a ply out of turn starts the game as plies
// again from the position before it, so that the saved game and the engine's
// request replay by the rules; undo still goes back past it.
TEST_F(ProtocolTest, GtpPlyOutOfTurnStartsTheGameAgain) {
  GtpEngine engine;
  StartSession(engine.session, Orvex());
  EXPECT_EQ(AnswerGtp(engine, "play b f5"), "=\n\n");
  EXPECT_EQ(AnswerGtp(engine, "play w f6"), "=\n\n");
  const Board beforeF4 = engine.session.board;
  EXPECT_EQ(AnswerGtp(engine, "play w f4"), "=\n\n");  // black to move: out of turn
  EXPECT_EQ(engine.session.side, kBlack);

  const GgfGame game = SessionGgf(engine.session);
  EXPECT_EQ(game.start, beforeF4);
  EXPECT_EQ(game.side, kWhite);
  ASSERT_EQ(game.moves.size(), 1u);
  EXPECT_EQ(GgfMoveText(game.moves[0]), "W[f4]");
  GgfGame back;
  std::string why;
  ASSERT_TRUE(ParseGgfGame(GgfRecord(game), back, why)) << why;
  EngineSession replay;
  SetSessionPosition(replay, back.start, back.side);
  for (const GgfMove& m : back.moves)
    ASSERT_TRUE(PlaySessionMove(replay, m.side, m.square, why)) << GgfMoveText(m) << ": " << why;
  EXPECT_EQ(replay.board, engine.session.board);

  const TurnRequest request = SessionRequest(engine.session, kBlack);
  EXPECT_EQ(request.startBoard, beforeF4);
  EXPECT_EQ(request.startSide, kWhite);
  EXPECT_EQ(request.moves.size(), 1u);

  for (int i = 0; i < 3; ++i) EXPECT_EQ(AnswerGtp(engine, "undo"), "=\n\n");
  Board start;
  Side side;
  StandardPosition(start, side);
  EXPECT_EQ(engine.session.board, start);
  EXPECT_EQ(engine.session.side, kBlack);
  EXPECT_EQ(SessionGgf(engine.session).moves.size(), 0u);
}

TEST_F(ProtocolTest, NboardSession) {
  NboardEngine engine;
  StartSession(engine.session, Orvex());
  const std::string start =
      "BO[8 ---------------------------O*------*O--------------------------- *]";
  const std::vector<Exchange> script = {
      {"nboard 2", "set myname ORVEX\n"},
      {"nboard 1", "status refused nboard: protocol version 2 only\n"},
      {"nboard", "status refused nboard: nboard VERSION\n"},
      {"set depth 6", ""},
      {"set depth deep", "status refused set: set depth NUMBER\n"},
      {"set contempt 0", ""},
      {"set contempt 1.5", ""},
      {"set contempt", "status refused set: set contempt NUMBER\n"},
      {"set colour red", "status refused set: unknown setting\n"},
      {"ping 1", "pong 1\n"},
      {"learn", ""},
      {"analyze", ""},
      {"xyzzy", "status refused xyzzy: unknown command\n"},
      {"move a1", "status refused move: illegal move\n"},
      // The GUI played it: an evaluation that is no number does not matter.
      {"move e6/x", ""},
      {"move", "status refused move: move SQUARE[/EVAL[/TIME]]\n"},
      {"hint", "status refused hint: hint NUMBER\n"},
      {"ping", "status refused ping: ping NUMBER\n"},
      {"go now", "status refused go: go takes nothing\n"},
  };
  for (const Exchange& e : script)
    EXPECT_EQ(AnswerNboard(engine, e.command), e.answer) << e.command;

  EXPECT_EQ(AnswerNboard(engine, "set game (;GM[Othello]PC[NBoard]PB[a]PW[b]RE[?]TI[5:00]TY[8]" +
                                     start + "B[F5]W[F6/-0.50/3.5]B[E6//1.25];)"),
            "");
  EXPECT_EQ(engine.session.side, kWhite);
  EXPECT_EQ(engine.session.timeLimit[kWhite], 300);
  EXPECT_DOUBLE_EQ(engine.session.usedTime[kWhite], 3.5);
  EXPECT_DOUBLE_EQ(engine.session.usedTime[kBlack], 1.25);
  const Board afterThree = engine.session.board;
  // Broken games change nothing.
  for (const char* bad : {"set game (;GM[Chess]" /* no BO */ ";)", "set game GM[Othello]",
                          "set game (;GM[Othello]TY[10];)", "set game (;GM[Othello];)",
                          "set game (;GM[Othello]BO[8 -- *];)", "set game (;GM[Othello]BO[8 ---"}) {
    const std::string answer = AnswerNboard(engine, bad);
    EXPECT_EQ(answer.rfind("status refused set: ", 0), 0u) << bad << " -> " << answer;
  }
  EXPECT_EQ(AnswerNboard(engine, "set game (;GM[Othello]" + start + "B[F5]W[A1];)"),
            "status refused set: W[a1]: illegal move\n");
  // Moves out of turn (GGF writes every pass as PA), endless clocks, NUL bytes.
  const struct {
    std::string line, answer;
  } refusals[] = {
      {"set game (;GM[Othello]" + start + "W[F4];)",
       "status refused set: W[f4]: not white's turn\n"},
      {"set game (;GM[Othello]" + start + "B[F5]B[C4];)",
       "status refused set: B[c4]: not black's turn\n"},
      {"set game (;GM[Othello]" + start + "B[PA];)",
       "status refused set: B[PA]: illegal move (a move exists)\n"},
      {"set game (;GM[Othello]TI[1e308:1e308]" + start + ";)",
       "status refused set: bad TI[1e308:1e308]\n"},
      {"set game (;GM[Othello]TI[99999999:0]" + start + ";)",
       "status refused set: bad TI[99999999:0]\n"},
      {"set game (;GM[Othello]" + start + "B[Z9//1];)", "status refused set: bad move B[Z9//1]\n"},
      {std::string("ping 1\0junk", 11),
       "status refused 'ping 1\\x00junk': a control byte in the line\n"},
      {std::string("go\0", 3), "status refused 'go\\x00': a control byte in the line\n"},
      {std::string("\0", 1), "status refused '\\x00': a control byte in the line\n"},
  };
  for (const auto& r : refusals) EXPECT_EQ(AnswerNboard(engine, r.line), r.answer) << r.line;
  EXPECT_EQ(engine.session.board, afterThree);
  EXPECT_EQ(engine.session.timeLimit[kWhite], 300);
  // After a refused game there is none to play on, until the GUI sends one.
  EXPECT_EQ(AnswerNboard(engine, "move f4/0.3/2"),
            "status refused move: no game: the last set game was refused\n");
  EXPECT_EQ(AnswerNboard(engine, "set game (;GM[Othello]PC[NBoard]PB[a]PW[b]RE[?]TI[5:00]TY[8]" +
                                     start + "B[F5]W[F6/-0.50/3.5]B[E6//1.25];)"),
            "");
  EXPECT_EQ(AnswerNboard(engine, "move f4/0.3/2"), "");
  EXPECT_DOUBLE_EQ(engine.session.usedTime[kWhite], 5.5);

  // go and hint leave the game as it is; the GUI plays the move back.
  const std::string forced =
      "BO[8 -O*------------------------------------------------------------- *]";
  EXPECT_EQ(AnswerNboard(engine, "set game (;GM[Othello]TI[1:00]" + forced + ";)"), "");
  EXPECT_EQ(AnswerNboard(engine, "ping 2"), "pong 2\n");
  EXPECT_EQ(AnswerNboard(engine, "go"), "search A1 0.00 0 0\n=== a1/0.00/0.00\n");
  EXPECT_EQ(AnswerNboard(engine, "hint 3"), "status thinking\nsearch A1 0.00 0 0\nstatus\n");
  EXPECT_EQ(AnswerNboard(engine, "move A1"), "");
  EXPECT_EQ(engine.session.side, kWhite);
  EXPECT_EQ(AnswerNboard(engine, "go"), "=== pa\n");
  EXPECT_EQ(AnswerNboard(engine, "move pa"), "");
  EXPECT_EQ(AnswerNboard(engine, "move pa"), "");

  // Black has no move: white's move is taken with black's pass put in front,
  // and a refused move takes that pass back.
  const std::string blackPasses = "BO[8 O*" + std::string(62, '-') + " *]";
  EXPECT_EQ(AnswerNboard(engine, "set game (;GM[Othello]" + blackPasses + ";)"), "");
  EXPECT_EQ(AnswerNboard(engine, "move d1"), "status refused move: illegal move\n");
  EXPECT_EQ(engine.session.side, kBlack);
  EXPECT_TRUE(engine.session.history.empty());
  EXPECT_EQ(AnswerNboard(engine, "move c1"), "");
  EXPECT_EQ(engine.session.side, kBlack);
  EXPECT_EQ(engine.session.board.at(3, 1), kWhite);
}

TEST_F(ProtocolTest, GgfClocksAndSides) {
  EngineSession session;
  StartSession(session, Orvex());
  std::string why;
  // Hours and a clock extension; white to move in the start position.
  ASSERT_TRUE(LoadGgfGame(session,
                          "(;GM[Othello]TI[1:00:00//2:00]BO[8 ---------------------------O*------*O"
                          "--------------------------- O]W[e3];)",
                          why))
      << why;
  EXPECT_EQ(session.timeLimit[kBlack], 3600);
  EXPECT_EQ(session.side, kBlack);
  EXPECT_EQ(session.board.at(5, 3), kWhite);
  EXPECT_FALSE(
      LoadGgfGame(session, "(;GM[Othello]TI[ten]BO[8 " + std::string(64, '-') + " *];)", why));
  EXPECT_EQ(why, "bad TI[ten]");
}

TEST(CommandLine, SplitsWordsAndQuotes) {
  struct Case {
    const char* text;
    std::vector<std::string> words;
  };
  for (const Case& c : std::vector<Case>{
           {"/usr/games/gtp-rhino -l 1", {"/usr/games/gtp-rhino", "-l", "1"}},
           {"  engine\t--name 'two words' \"a \\\"b\\\"\"  ",
            {"engine", "--name", "two words", "a \"b\""}},
           {"a\\ b ''", {"a b", ""}},
       }) {
    std::vector<std::string> words;
    std::string why;
    ASSERT_TRUE(SplitCommandLine(c.text, words, why)) << c.text;
    EXPECT_EQ(words, c.words) << c.text;
  }
  std::vector<std::string> words;
  std::string why;
  EXPECT_FALSE(SplitCommandLine("engine 'open", words, why));
  EXPECT_EQ(why, "unclosed ' quote");
  EXPECT_FALSE(SplitCommandLine("   ", words, why));
}

TEST(ChildProcessTest, AnswersTimeoutsAndEnds) {
  ChildProcess child;
  std::string why;
  EXPECT_FALSE(ProgramExists("/nonexistent/engine"));
  EXPECT_TRUE(ProgramExists("sh"));
  EXPECT_FALSE(ProgramExists("no-such-engine-anywhere"));
  EXPECT_FALSE(StartChild({"/nonexistent/engine"}, child, why));
  EXPECT_NE(why.find("/nonexistent/engine"), std::string::npos);

  // A GTP engine in a few lines of shell: answers, a refusal, silence, an end.
  ASSERT_TRUE(StartChild({"/bin/sh", "-c",
                          "while read c; do case $c in "
                          "name) printf '= fake\\n\\n';; "
                          "bad) printf '? no\\n\\n';; "
                          "junk) printf 'hello\\n\\n';; "
                          "multi) printf '=5 one\\ntwo\\n\\n';; "
                          "quiet) ;; "
                          "quit) exit 0;; esac; done"},
                         child, why))
      << why;
  GtpAnswer a = AskGtp(child, "name", 5);
  EXPECT_EQ(a.status, GtpStatus::kOk);
  EXPECT_EQ(a.text, "fake");
  a = AskGtp(child, "bad", 5);
  EXPECT_EQ(a.status, GtpStatus::kRefused);
  EXPECT_EQ(a.text, "no");
  a = AskGtp(child, "multi", 5);
  EXPECT_EQ(a.status, GtpStatus::kOk);
  EXPECT_EQ(a.text, "one\ntwo");
  a = AskGtp(child, "junk", 5);
  EXPECT_EQ(a.status, GtpStatus::kMalformed);
  AskGtp(child, "", 0.2);  // the blank line after the junk
  a = AskGtp(child, "quiet", 0.2);
  EXPECT_EQ(a.status, GtpStatus::kTimeout);
  a = AskGtp(child, "quit", 5);
  EXPECT_EQ(a.status, GtpStatus::kClosed);
  StopChild(child, 1);
  StopChild(child, 1);

  // A child that never ends by itself is killed.
  ASSERT_TRUE(StartChild({"/bin/sh", "-c", "trap '' TERM; exec sleep 100"}, child, why));
  StopChild(child, 0.1);
  EXPECT_EQ(child.pid, -1);
}

TEST(MatchFigures, EloAndOpenings) {
  EXPECT_NEAR(EloFromScore(0.5), 0, 1e-9);
  EXPECT_NEAR(EloFromScore(0.75), 190.85, 0.01);
  EXPECT_NEAR(EloFromScore(0.25), -190.85, 0.01);
  // A match's Elo and its interval are finite for any result, the interval
  // holds the estimate, and it narrows as the games grow.
  const struct {
    double points;
    int games;
    double elo, low, high;
  } matches[] = {
      {1, 2, 0, -393, 393},        // one win, one loss: no sign either way
      {2, 2, 191, -243, 625},      // both won: the score held at 1.5 of 2
      {0, 2, -191, -625, 243},     // both lost
      {0.5, 1, 0, -495, 495},      // one draw
      {100, 100, 920, 526, 1313},  // all of 100 won: still a finite upper end
      {60, 100, 70, 1, 139},
  };
  for (const auto& m : matches) {
    SCOPED_TRACE(std::to_string(m.points) + " of " + std::to_string(m.games));
    const MatchElo e = EloOfMatch(m.points, m.games);
    EXPECT_NEAR(e.elo, m.elo, 1);
    EXPECT_NEAR(e.low, m.low, 1);
    EXPECT_NEAR(e.high, m.high, 1);
    EXPECT_LE(e.low, e.elo);
    EXPECT_GE(e.high, e.elo);
  }
  EXPECT_EQ(EloText(EloOfMatch(1, 2).elo), "0");
  EXPECT_EQ(EloText(-0.4), "0");
  EXPECT_EQ(EloText(-191.2), "-191");
  EXPECT_EQ(EloText(191.2), "+191");
  // An opening is the same for the same seed and pair, and legal ply by ply.
  const std::vector<Square> a = DrawOpening(5, 3, 6), b = DrawOpening(5, 3, 6);
  EXPECT_EQ(a.size(), 6u);
  EXPECT_TRUE(a == b);
  EngineSession session;
  Board board;
  StandardPosition(session.board, session.side);
  for (Square s : a) {
    std::string why;
    ASSERT_TRUE(PlaySessionMove(session, session.side, s, why)) << why;
  }
  EXPECT_TRUE(DrawOpening(5, 0, 0).empty());
}

// Both games of a pair against gtp-rhino: the transcript replays on our board
// to the scored result, and both start from the pair's opening.
TEST(MatchGames, TranscriptsReplayToTheResult) {
  if (!ProgramExists("/usr/games/gtp-rhino")) GTEST_SKIP() << "gtp-rhino is not installed";
  MatchOptions options;
  options.makeEngine = [] { return std::make_unique<ProgramEngine>(kOrvexProgram, ""); };
  options.engineName = kOrvexProgram.name;
  options.opponent = {"/usr/games/gtp-rhino", "-l", "1"};
  options.minutes = 0.05;
  options.seed = 9;
  const std::vector<Square> opening = DrawOpening(options.seed, 0, options.openingPlies);
  for (int number : {1, 2}) {
    const MatchGame game = PlayGtpGame(options, number);
    ASSERT_EQ(game.fault, "") << number;
    EXPECT_EQ(game.ourSide, number == 1 ? kBlack : kWhite);
    EXPECT_EQ(game.opponentName, "GTP GRhino");
    EngineSession session;
    StandardPosition(session.board, session.side);
    const std::string& t = game.transcript;
    ASSERT_EQ(t.size() % 2, 0u);
    for (size_t i = 0; i < t.size(); i += 2) {
      Square move = kNoMove;
      ASSERT_NE(ParseVertex(t.substr(i, 2), move), VertexKind::kMalformed) << t;
      if (i / 2 < opening.size()) {
        EXPECT_EQ(move, opening[i / 2]) << "ply " << i / 2 + 1;
      }
      std::string why;
      ASSERT_TRUE(PlaySessionMove(session, session.side, move, why))
          << t.substr(0, i + 2) << ": " << why;
    }
    EXPECT_TRUE(GameOver(session.board));
    StabilityFeatures discs;
    CountDiscs(session.board, discs);
    EXPECT_EQ(discs.black.Discs, game.blackDiscs);
    EXPECT_EQ(discs.white.Discs, game.whiteDiscs);
  }
}

}  // namespace
}  // namespace orv

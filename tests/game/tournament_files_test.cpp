// The move record's writers and the game record rebuilt from it, byte for
// byte against records checked by hand.

#include "game/tournament_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "orvan_program.h"
#include "orvex_program.h"
#include "platform/clock.h"
#include "temp_dir.h"

namespace orv {
namespace {

// One line of play: a ply (column, row, value) or a take-back ("back").
struct Step {
  int column, row;
  double value = 0;
  bool back = false;
};
const Step kBack{0, 0, 0, true};

// Typed rows as the position entry stores them: row-first, c black, b white.
Board TypedBoard(const std::vector<std::string>& rows) {
  Board board;
  for (int r = 1; r <= 8; ++r)
    for (int c = 1; c <= 8 && c <= static_cast<int>(rows[r - 1].size()); ++c) {
      char ch = rows[r - 1][c - 1];
      board.at(r, c) = ch == 'c' ? kBlack : ch == 'b' ? kWhite : kEmpty;
    }
  return board;
}

class TournamentFiles : public InTempDir {
 protected:
  void SetUp() override {
    InTempDir::SetUp();
    settings_.round = 7;
    settings_.moveRecordName = "p7.txt";
    settings_.gameRecordName = "p7.par";
    settings_.searchLogName = "p7.log";
    settings_.matchTitle = "ORVEX - Jan Novak";
    settings_.timeLimit = 600;
    SetTestDate(&date_);
  }
  void TearDown() override {
    SetTestDate(nullptr);
    InTempDir::TearDown();
  }

  // The whole move record the way the game loop writes it.
  void WriteMoveRecord(const std::vector<Step>& steps, const Board* typed = nullptr,
                       Side side = kBlack, int black = 13, int white = 0) {
    TextFile file;
    CreateMoveRecord(file, settings_);
    WriteSpeedLine(file, 123456);
    if (typed) WriteStartPositionBlock(file, *typed, side);
    CloseTextFile(file);
    for (const Step& step : steps) {
      if (step.back) {
        AppendBackLine(settings_);
      } else {
        AppendPlyLine(settings_,
                      Square{static_cast<uint8_t>(step.column), static_cast<uint8_t>(step.row)},
                      step.value);
      }
    }
    AppendResultBlock(settings_, black, white);
  }

  GameSettings settings_;
  CalendarDate date_{5, 3, 2026};
};

// A nine-move game from the standard start (C4 C3 C2 B4 A5 F4 G4 C5 D6) that
// leaves only black discs; then both sides pass.
const std::vector<Step> kOpening = {{3, 4}, {3, 3, -1.250003}, {3, 2}, {2, 4, 2.000004}};
const std::vector<Step> kRest = {
    {1, 5}, {6, 4, -36.000005}, {7, 4}, {3, 5, -1300.000006}, {4, 6}, {0, 0}, {0, 0}};

std::vector<Step> Join(std::initializer_list<std::vector<Step>> parts) {
  std::vector<Step> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

const std::string kHead =
    CrLf({"ORVEX - Jan Novak", "Casovy limit :   600.00", "Rychlost pocitace :   123456", ""});

const std::string kStandardGameRecord = CrLf({
    "ORVEX - Jan Novak",
    "",
    "Casovy limit :   600.00 sekund ",
    "Rychlost pocitace :   123456 pozic ",
    "Partie ze dne : 5.3.2026",
    "Verze programu ze dne : 19.1.2001",
    "",
    "Vysledek    13 :    0",
    "",
    "  0   0   0   0   0   0   0   0 ",
    "  0   0   3   0   0   0   0   0 ",
    "  0   0   2   0   0   0   0   0 ",
    "  0   4   1   0   0   6   7   0 ",
    "  5   0   8   0   0   0   0   0 ",
    "  0   0   0   9   0   0   0   0 ",
    "  0   0   0   0   0   0   0   0 ",
    "  0   0   0   0   0   0   0   0 ",
});

TEST_F(TournamentFiles, MoveRecordOfAStandardGame) {
  WriteMoveRecord(Join({kOpening, kRest}));
  EXPECT_EQ(Slurp("p7.txt"), kHead + CrLf({
                                         "3 4        0.000000",
                                         "3 3       -1.250003",
                                         "3 2        0.000000",
                                         "2 4        2.000004",
                                         "1 5        0.000000",
                                         "6 4      -36.000005",
                                         "7 4        0.000000",
                                         "3 5    -1300.000006",
                                         "4 6        0.000000",
                                         "0 0        0.000000",
                                         "0 0        0.000000",
                                         "",
                                         "Vysledek    13 :    0",
                                     }));
}

// Take-backs leave the game record as if the undone plies were never played:
// the same diagram as the game without them.
TEST_F(TournamentFiles, GameRecordNumbersOnlyTheLineFinallyPlayed) {
  struct Case {
    const char* what;
    std::vector<Step> steps;
  } cases[] = {
      {"no take-back", Join({kOpening, kRest})},
      // The human's F5 and the program's F6 are taken back, then C4 C3 ...
      {"take-back after the program's reply",
       Join({{{6, 5}, {6, 6, 0.75}, kBack}, kOpening, kRest})},
      // Human C2, program B4, human pass, program A1, then the human takes
      // back to before C2: four plies, one back line per two of them.
      {"take-back over a human pass",
       Join({kOpening, {{0, 0}, {1, 1, 4.5}, kBack, kBack}, {kOpening[2], kOpening[3]}, kRest})},
      // Take-back in the pass wait right after the program's reply.
      {"take-back from the pass wait",
       Join({{kOpening[0], kOpening[1], kOpening[2], {8, 8, 1.0}, kBack},
             {kOpening[2], kOpening[3]},
             kRest})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteMoveRecord(c.steps);
    WriteGameRecord(settings_, kOrvexProgram);
    EXPECT_EQ(Slurp("p7.par"), kStandardGameRecord);
  }
}

// The reader behind the game record hands the line finally played to the
// analysis as well: every back line removes two plies, and each ply keeps
// its value and its line in the file.
TEST_F(TournamentFiles, ReaderAppliesBackLinesAndKeepsLineNumbers) {
  WriteMoveRecord(Join({{{6, 5}, {6, 6, 0.75}, kBack}, kOpening, kRest}));
  MoveRecord record;
  std::string error;
  ASSERT_TRUE(ReadMoveRecord("p7.txt", record, error)) << error;
  EXPECT_EQ(record.title, "ORVEX - Jan Novak");
  EXPECT_FALSE(record.typedStart);
  ASSERT_EQ(record.plies.size(), kOpening.size() + kRest.size());
  EXPECT_EQ(record.plies[0].move, (Square{3, 4}));
  EXPECT_EQ(record.plies[0].line, 8);  // after the header, F5, F6 and "back"
  EXPECT_EQ(record.plies[1].value, -1.250003);
  EXPECT_EQ(record.plies.back().move, kNoMove);
  EXPECT_EQ(record.resultLine, "Vysledek    13 :    0");
  EXPECT_EQ(record.resultLineNumber, 20);
  EXPECT_EQ(record.blackDiscs, 13);
  EXPECT_EQ(record.whiteDiscs, 0);

  Board board;
  Side side;
  RecordStart(record, board, side);
  Board standard;
  Side first;
  StandardPosition(standard, first);
  EXPECT_EQ(board, standard);
  EXPECT_EQ(side, first);
}

// Blank lines after the result (empty, blanks and tabs, CR LF or LF alone)
// are read past, and the game record is as without them; anything else
// after them is refused at its own line.
TEST_F(TournamentFiles, ReaderTakesBlankLinesAfterTheResult) {
  WriteMoveRecord(Join({kOpening, kRest}));
  const std::string written = Slurp("p7.txt");
  const struct {
    const char* tail;
    const char* error;  // empty: accepted
  } cases[] = {
      {"\r\n", ""},
      {"\r\n\r\n \r\n\t \r\n", ""},
      {"\n\n", ""},
      {"  ", ""},
      {"\r\r\n", ""},
      {"\r\n\r\n1 1        0.000000\r\n",
       "p7.txt:20: the record goes on after the result: "
       "'1 1        0.000000'"},
      {"\r\n \r\nVysledek    13 :    0\r\n\r\n",
       "p7.txt:20: the record goes on after the result: 'Vysledek    13 :    0'"},
      {"\r\n\r\n x", "p7.txt:20: the record goes on after the result: ' x'"},
      {"\r\n\v\r\n", "p7.txt:19: the record goes on after the result: '?'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tail);
    Put("p7.txt", written + c.tail);
    MoveRecord record;
    std::string error;
    EXPECT_EQ(ReadMoveRecord("p7.txt", record, error), *c.error == '\0');
    EXPECT_EQ(error, c.error);
    if (*c.error != '\0') continue;
    EXPECT_EQ(record.resultLineNumber, 17);
    WriteGameRecord(settings_, kOrvexProgram);  // the game record as without them
    EXPECT_EQ(Slurp("p7.par"), kStandardGameRecord);
  }
}

// Black E3 (typed position, 10 discs: numbers continue from 7), white passes.
TEST_F(TournamentFiles, TypedPositionWithTenDiscs) {
  Board typed = TypedBoard({"c......b", "", "..cb", "...cb", "...bc", "", "", "b......c"});
  WriteMoveRecord({{3, 4}, {6, 5, 2.5}, {0, 0}, {5, 3}, {0, 0}, {0, 0}}, &typed, kBlack, 9, 4);
  EXPECT_EQ(Slurp("p7.txt"), kHead + CrLf({
                                         "Pozice byla zadana ",
                                         "1 0 0 0 0 0 0 2 ",
                                         "0 0 0 0 0 0 0 0 ",
                                         "0 0 1 2 0 0 0 0 ",
                                         "0 0 0 1 2 0 0 0 ",
                                         "0 0 0 2 1 0 0 0 ",
                                         "0 0 0 0 0 0 0 0 ",
                                         "0 0 0 0 0 0 0 0 ",
                                         "2 0 0 0 0 0 0 1 ",
                                         "",
                                         "Zacina hrac 1",
                                         "",
                                         "3 4        0.000000",
                                         "6 5        2.500000",
                                         "0 0        0.000000",
                                         "5 3        0.000000",
                                         "0 0        0.000000",
                                         "0 0        0.000000",
                                         "",
                                         "Vysledek     9 :    4",
                                     }));
  WriteGameRecord(settings_, kOrvexProgram);
  EXPECT_EQ(Slurp("p7.par"), CrLf({
                                 "ORVEX - Jan Novak",
                                 "",
                                 "Casovy limit :   600.00 sekund ",
                                 "Rychlost pocitace :   123456 pozic ",
                                 "Partie ze dne : 5.3.2026",
                                 "Verze programu ze dne : 19.1.2001",
                                 "",
                                 "Byla nastavena pocatecni pozice : Zacina hrac 1",
                                 "",
                                 "Vysledek     9 :    4",
                                 "",
                                 "  c   6   6   6   6   6   6   b ",
                                 "  6   6   6   6   6   6   6   6 ",
                                 "  6   6   c   b   9   6   6   6 ",
                                 "  6   6   7   c   b   6   6   6 ",
                                 "  6   6   6   b   c   8   6   6 ",
                                 "  6   6   6   6   6   6   6   6 ",
                                 "  6   6   6   6   6   6   6   6 ",
                                 "  b   6   6   6   6   6   6   c ",
                             }));
}

// Fewer than four discs: the offset is negative.
TEST_F(TournamentFiles, TypedPositionWithTwoDiscs) {
  Board typed = TypedBoard({"", "", "", "...c", "....b", "", "", ""});
  WriteMoveRecord({{3, 3, -0.5}, {0, 0}, {0, 0}}, &typed, kWhite, 0, 3);
  WriteGameRecord(settings_, kOrvexProgram);
  EXPECT_EQ(Slurp("p7.par"), CrLf({
                                 "ORVEX - Jan Novak",
                                 "",
                                 "Casovy limit :   600.00 sekund ",
                                 "Rychlost pocitace :   123456 pozic ",
                                 "Partie ze dne : 5.3.2026",
                                 "Verze programu ze dne : 19.1.2001",
                                 "",
                                 "Byla nastavena pocatecni pozice : Zacina hrac 2",
                                 "",
                                 "Vysledek     0 :    3",
                                 "",
                                 " -2  -2  -2  -2  -2  -2  -2  -2 ",
                                 " -2  -2  -2  -2  -2  -2  -2  -2 ",
                                 " -2  -2  -1  -2  -2  -2  -2  -2 ",
                                 " -2  -2  -2   c  -2  -2  -2  -2 ",
                                 " -2  -2  -2  -2   b  -2  -2  -2 ",
                                 " -2  -2  -2  -2  -2  -2  -2  -2 ",
                                 " -2  -2  -2  -2  -2  -2  -2  -2 ",
                                 " -2  -2  -2  -2  -2  -2  -2  -2 ",
                             }));
}

// More plies than any real game has do not overrun the record's ply list.
TEST_F(TournamentFiles, LongRecordKeepsCounting) {
  std::vector<Step> steps(140, Step{1, 1});
  steps.push_back({0, 0});
  steps.push_back({0, 0});
  WriteMoveRecord(steps);
  WriteGameRecord(settings_, kOrvexProgram);
  std::string par = Slurp("p7.par");
  EXPECT_NE(par.find("\r\n140   0   0   0   0   0   0   0 \r\n  0   0"), std::string::npos) << par;
}

TEST_F(TournamentFiles, TruncatedMoveRecordIsAReadError) {
  WriteMoveRecord({{3, 4}, {0, 0}});  // the second pass is missing
  try {
    WriteGameRecord(settings_, kOrvexProgram);
    FAIL() << "no error";
  } catch (const RunTimeFailure& failure) {
    EXPECT_EQ(failure.code, kDiskReadError);
  }
}

int FailureCode(void (*operation)(const GameSettings&), const GameSettings& settings) {
  try {
    operation(settings);
  } catch (const RunTimeFailure& failure) {
    return failure.code;
  }
  return 0;
}

const struct {
  const char* what;
  void (*operation)(const GameSettings&);
} kWriters[] = {
    {"create",
     [](const GameSettings& s) {
       TextFile file;
       CreateMoveRecord(file, s);
       CloseTextFile(file);
     }},
    {"ply",
     [](const GameSettings& s) {
       AppendPlyLine(s, Square{3, 4}, 0);
     }},
    {"back", [](const GameSettings& s) { AppendBackLine(s); }},
    {"result", [](const GameSettings& s) { AppendResultBlock(s, 1, 2); }},
    {"game record", [](const GameSettings& s) { WriteGameRecord(s, kOrvexProgram); }},
};

// The current directory has gone: every writer stops with "file not found".
TEST_F(TournamentFiles, MissingDirectoryStopsEveryWriter) {
  std::filesystem::path gone = dir_ / "gone";
  std::filesystem::create_directory(gone);
  std::filesystem::current_path(gone);
  std::filesystem::remove(gone);
  for (const auto& writer : kWriters) {
    SCOPED_TRACE(writer.what);
    EXPECT_EQ(FailureCode(writer.operation, settings_), kFileNotFound);
  }
}

TEST_F(TournamentFiles, UnwritableDirectoryIsAccessDenied) {
  if (geteuid() == 0) GTEST_SKIP() << "root may write anywhere";
  WriteMoveRecord(Join({kOpening, kRest}));
  std::string before = Slurp("p7.txt");
  chmod(dir_.c_str(), 0555);
  EXPECT_EQ(FailureCode(kWriters[4].operation, settings_), kAccessDenied);
  chmod(dir_.c_str(), 0755);
  EXPECT_EQ(Slurp("p7.txt"), before);
}

// A game record that cannot be created leaves the move record as it was.
TEST_F(TournamentFiles, BlockedGameRecordKeepsTheMoveRecord) {
  WriteMoveRecord(Join({kOpening, kRest}));
  std::string before = Slurp("p7.txt");
  std::filesystem::create_directory("p7.par");
  EXPECT_EQ(FailureCode(kWriters[4].operation, settings_), kAccessDenied);
  EXPECT_EQ(Slurp("p7.txt"), before);
}

// A full disk shows when the appended line is flushed at the close.
TEST_F(TournamentFiles, FullDiskIsAWriteError) {
  if (!Exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  settings_.moveRecordName = "/dev/full";
  for (int i = 1; i <= 3; ++i) {
    SCOPED_TRACE(kWriters[i].what);
    EXPECT_EQ(FailureCode(kWriters[i].operation, settings_), kDiskWriteError);
  }
}

}  // namespace
}  // namespace orv

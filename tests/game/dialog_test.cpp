// The setup dialog and the typed-in position on a scripted console: the exact
// text with its colours, the answers, the files, and the ways out.

#include <string>

#include "game/position_entry.h"
#include "game/settings.h"
#include "game/setup_dialog.h"
#include "orvan_program.h"
#include "orvex_program.h"
#include "platform/console.h"
#include "platform/runtime_error.h"
#include "temp_dir.h"

namespace orv {
namespace {

// Thrown in place of ending the process, so that a test can see that the program asked to end.
struct ProgramEnded {};

// Runs the dialog or the position entry on scripted input inside a temporary directory. The
// settings, board and side stay between runs of one test, and so do the files, which is why tests
// that run the dialog repeatedly remove logs or change the round.
class Dialog : public InTempDir {
 protected:
  void SetUp() override {
    InTempDir::SetUp();
    // Throwing from the hook unwinds out of the dialog, so nothing after the point where the
    // program ends is carried out.
    SetEndProgramHook([] { throw ProgramEnded{}; });
  }
  void TearDown() override {
    SetEndProgramHook(nullptr);
    // The scripted console was given a pointer to output_, which dies with the fixture, so the
    // real console has to be back before then.
    UseRealConsole();
    InTempDir::TearDown();
  }
  void Run(const Program& program, const std::string& input) {
    UseScriptedConsole(input, &output_);
    SetupDialog(program, settings_, board_, side_);
  }
  void Enter(const std::string& input) {
    UseScriptedConsole(input, &output_);
    EnterPosition(board_, side_);
  }
  // The run-time error code that the run ends with, 0 for none.
  int ErrorOf(const Program& program, const std::string& input) {
    // Catches run-time errors alone. A ProgramEnded passes through and fails the test, so a 0
    // means that the dialog ran to its end.
    try {
      Run(program, input);
    } catch (const RunTimeFailure& failure) {
      return failure.code;
    }
    return 0;
  }
  bool Shows(const std::string& text) const { return output_.find(text) != std::string::npos; }

  std::string output_;
  GameSettings settings_;
  Board board_;
  Side side_ = 0;
};

// The title opens with {clear}, so finding this text at offset 0 shows that nothing was printed
// before it.
const std::string kOrvexTitle =
    "{clear}{c14}Nazev programu : {c15}ORVEX \n"
    "{c14}Autor programu : {c15}Ivan Zlatohor \n"
    "{c14}Ucel programu  : {c15}program pro hru Othello \n"
    "{c14}Aktualizace    : {c15}19.1.2001\n\n";

TEST_F(Dialog, OrvexPlaysBlackFromTheStandardPosition) {
  // The answers in order: round, name, minutes, black stones, agreement, and the empty line that
  // starts the game. "ano" counts as "a".
  Run(kOrvexProgram, "7\nJan Novak\n10\nano\na\n\n");
  EXPECT_EQ(
      output_,
      kOrvexTitle +
          "{c2}Zadejte poradi kola turnaje : {c15}"
          "{c2}Zadejte jmeno hrace : {c15}"
          "{c2}Zadejte casovy limit na partii v minutach : {c15}"
          "{c2}Ma program ORVEX cerne kameny? a/n {c15}"
          "\n{c14}Ma byt sehrana partie         : ORVEX - Jan Novak\n"
          "Partie bude ulozena v souboru : p7.txt\n"
          "Casovy limit pro program je   : 600.00 sekund \n\n"
          "{c15}Zadate-li pri nasledujicim dotaze pismeno p, muzete zadat libovolnou pocatecni\n"
          "pozici. Zkontolujte, prosim, dukladne, zda nastaveni odpovida Vasim pozadavkum. \n"
          "{c2}Souhlasite s timto nastavenim ? a/n/p/k {c15}"
          "\n{c15}Pro zacatek partie stisknete enter ");
  EXPECT_EQ(settings_.round, 7);
  EXPECT_EQ(settings_.moveRecordName, "p7.txt");
  EXPECT_EQ(settings_.gameRecordName, "p7.par");
  EXPECT_EQ(settings_.searchLogName, "p7.log");
  EXPECT_EQ(settings_.opponentName, "Jan Novak");
  EXPECT_EQ(settings_.matchTitle, "ORVEX - Jan Novak");
  EXPECT_EQ(settings_.timeLimit, 600);
  // The index is the colour, 1 for black and 2 for white. The program's side gets a nonzero kind
  // and the human's side gets 0.
  EXPECT_EQ(settings_.playerKind[1], 16);
  EXPECT_EQ(settings_.playerKind[2], 0);
  EXPECT_EQ(settings_.startChoice, 1);
  Board standard;
  Side first = 0;
  StandardPosition(standard, first);
  EXPECT_EQ(board_, standard);
  EXPECT_EQ(side_, kBlack);
  EXPECT_EQ(Slurp("p7.log"), "Verze 19.1.2001\r\n");
  // The one file is the log. The move record and the game record have their names by now but are
  // not created by the dialog.
  EXPECT_EQ(FileCount(), 1);
}

// ORVAN plays white; its round is held in 8 bits; it overwrites an old log.
TEST_F(Dialog, OrvanPlaysWhiteAndOverwritesTheRound) {
  Put("p44.log", "old log\r\n");
  Put("p44.txt", "old record\r\n");
  // 300 does not fit in 8 bits and becomes 300 - 256 = 44, so both files put there before the run
  // belong to this round. The limit is 7.5 * 60 = 450 seconds.
  Run(kOrvanProgram, "300\nEva\n7.5\nn\na\n\n");
  EXPECT_TRUE(Shows("{c14}Nazev programu : {c15}ORVAN \n"));
  EXPECT_TRUE(Shows("{c14}Aktualizace    : {c15}15.9.2000\n\n"));
  EXPECT_TRUE(Shows("{c2}Ma program ORVAN cerne kameny? a/n {c15}"));
  EXPECT_TRUE(Shows("Casovy limit pro program je   : 450.00 sekund \n"));
  // "Soubory" begins the message that refuses a round with existing files; ORVAN goes on without
  // it.
  EXPECT_FALSE(Shows("Soubory"));
  EXPECT_EQ(settings_.round, 44);
  EXPECT_EQ(settings_.moveRecordName, "p44.txt");
  EXPECT_EQ(settings_.matchTitle, "Eva - ORVAN");
  EXPECT_EQ(settings_.playerKind[1], 0);
  EXPECT_EQ(settings_.playerKind[2], 13);
  EXPECT_EQ(settings_.timeLimit, 450);
  EXPECT_EQ(Slurp("p44.log"), "Verze 15.9.2000\r\n");
  EXPECT_EQ(Slurp("p44.txt"), "old record\r\n");  // the game loop recreates it later
}

// ORVEX takes the whole signed 16-bit range, while ORVAN keeps the low 8 bits: 256 becomes 0 and
// -1 becomes 255. The ORVEX rounds must all differ, because each run leaves a log that would make
// ORVEX refuse the same round again. ORVAN can meet p255 twice.
TEST_F(Dialog, RoundNumbersAndFileNames) {
  struct Case {
    const Program& program;
    const char* typed;
    int round;
    const char* moveRecord;
  } cases[] = {
      {kOrvexProgram, "-3", -3, "p-3.txt"},
      {kOrvexProgram, "  12 ", 12, "p12.txt"},
      {kOrvexProgram, "32767", 32767, "p32767.txt"},
      {kOrvexProgram, "-32768", -32768, "p-32768.txt"},
      {kOrvanProgram, "255", 255, "p255.txt"},
      {kOrvanProgram, "256", 0, "p0.txt"},
      {kOrvanProgram, "-1", 255, "p255.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Run(c.program, std::string(c.typed) + "\nX\n1\na\na\n\n");
    EXPECT_EQ(settings_.round, c.round);
    EXPECT_EQ(settings_.moveRecordName, c.moveRecord);
  }
}

// A blank line before a number is passed over; the number may follow.
TEST_F(Dialog, BlankLinesBeforeANumberAreSkipped) {
  Run(kOrvexProgram, "\n  \n5\nX\n\n2.5\na\na\n\n");
  EXPECT_EQ(settings_.round, 5);
  EXPECT_EQ(settings_.timeLimit, 150);
}

TEST_F(Dialog, OrvexRefusesARoundWhoseFilesExist) {
  for (const char* existing : {"p7.txt", "p7.par", "p7.log"}) {
    SCOPED_TRACE(existing);
    // One of the three files at a time, to show that each is enough by itself to refuse the round.
    Put(existing, "kept");
    output_.clear();
    Run(kOrvexProgram, "7\n8\nX\n1\na\na\n\n");
    EXPECT_TRUE(
        Shows("{c2}Zadejte poradi kola turnaje : {c15}"
              "Soubory se zadanym kolem uz existuji!\n"
              "{c2}Zadejte poradi kola turnaje : {c15}{c2}Zadejte jmeno hrace"));
    EXPECT_EQ(settings_.round, 8);
    EXPECT_EQ(Slurp(existing), "kept");
    std::filesystem::remove(existing);
    // Without this the next pass would find round 8 taken as well and would read the name as a
    // round number.
    std::filesystem::remove("p8.log");
  }
}

// Letter answers count by their first character; others repeat the question in white.
TEST_F(Dialog, LetterQuestionsRepeatUntilAnswered) {
  // The colour question turns down an empty line, "x" and a capital "A" before "ne" counts as n.
  // The agreement question turns down an empty line and "q" before "ak" counts as a. That makes
  // four and three showings.
  Run(kOrvexProgram, "7\nX\n1\n\nx\nA\nne\n\nq\nak\n\n");
  EXPECT_TRUE(
      Shows("{c2}Ma program ORVEX cerne kameny? a/n {c15}"
            "Ma program ORVEX cerne kameny? a/n "
            "Ma program ORVEX cerne kameny? a/n "
            "Ma program ORVEX cerne kameny? a/n \n"));
  EXPECT_TRUE(
      Shows("{c2}Souhlasite s timto nastavenim ? a/n/p/k {c15}"
            "Souhlasite s timto nastavenim ? a/n/p/k "
            "Souhlasite s timto nastavenim ? a/n/p/k \n"));
  EXPECT_EQ(settings_.matchTitle, "X - ORVEX");
  EXPECT_EQ(settings_.startChoice, 1);
}

TEST_F(Dialog, AnswerNStartsTheWholeDialogOver) {
  Run(kOrvexProgram, "1\nFirst\n5\na\nn\n2\nSecond\n3\nn\na\n\n");
  EXPECT_EQ(output_.find(kOrvexTitle), 0u);
  // Searching from offset 1 steps over the first title, so a match proves a second one.
  EXPECT_NE(output_.find(kOrvexTitle, 1), std::string::npos);
  EXPECT_EQ(settings_.round, 2);
  EXPECT_EQ(settings_.opponentName, "Second");
  EXPECT_EQ(settings_.matchTitle, "Second - ORVEX");
  EXPECT_EQ(settings_.playerKind[1], 0);
  EXPECT_EQ(settings_.playerKind[2], 16);
  EXPECT_EQ(settings_.timeLimit, 180);
  // The log waits for an accepted setup, so the round given up with "n" leaves no file behind.
  EXPECT_FALSE(Exists("p1.log"));
  EXPECT_TRUE(Exists("p2.log"));
}

TEST_F(Dialog, LongNamesAreCutTo255) {
  std::string name(300, 'x');
  Run(kOrvexProgram, "7\n" + name + "\n1\na\na\n\n");
  EXPECT_EQ(settings_.opponentName, std::string(255, 'x'));
  // The title has its own limit of 255, applied after joining: "ORVEX - " takes 8 characters and
  // leaves 247 for the name. With 250 characters in front, " - ORVEX" keeps its first 5.
  EXPECT_EQ(settings_.matchTitle, "ORVEX - " + std::string(247, 'x'));
  // Round 8, because the log of the first run now blocks round 7.
  Run(kOrvexProgram, "8\n" + std::string(250, 'y') + "\n1\nn\na\n\n");
  EXPECT_EQ(settings_.matchTitle, std::string(250, 'y') + " - OR");
}

// A name goes into the record lines as typed: bytes from 0x80 up stay, a
// control character (CR, escape, ...) makes the question come again.
TEST_F(Dialog, NamesWithControlCharactersAreAskedAgain) {
  std::string high;
  for (int c = 0x80; c <= 0xFF; ++c) high.push_back(static_cast<char>(c));
  // A hundred bytes, 0x80 to 0xE3, which stays well below the length limit so that nothing is cut.
  Run(kOrvexProgram, "7\n" + high.substr(0, 100) + "\n1\nn\na\n\n");
  EXPECT_EQ(settings_.opponentName, high.substr(0, 100));
  std::filesystem::remove("p7.log");
  for (const char* bad : {"a\rb", "\x1b[2J", "tab\there", "del\x7f", "nul"}) {
    SCOPED_TRACE(bad);
    std::string typed = bad;
    // A C string would end at the zero byte, so this name is built with an explicit length and
    // "nul" merely marks its place in the list.
    if (typed == "nul") typed = std::string("n\0l", 3);
    output_.clear();
    Run(kOrvexProgram, "7\n" + typed + "\nNovak\n1\nn\na\n\n");
    EXPECT_EQ(settings_.opponentName, "Novak");
    // The question is repeated without its colour codes, and the line after the bad name is read
    // as the new answer.
    EXPECT_TRUE(Shows("{c2}Zadejte jmeno hrace : {c15}Zadejte jmeno hrace : {c2}Zadejte casovy"));
    std::filesystem::remove("p7.log");
  }
}

// "k" ends the program before the search log exists, in the dialog and in the
// position entry.
TEST_F(Dialog, AnswerKEndsTheProgramWithoutFiles) {
  // The third input goes through "p" and eight empty rows, then answers the entry's own question.
  // That answer is a single key, so no line end follows the k.
  for (const char* input :
       {"7\nX\n1\na\nk\n", "7\nX\n1\na\nkonec\n", "7\nX\n1\na\np\n\n\n\n\n\n\n\n\nk"}) {
    SCOPED_TRACE(input);
    EXPECT_THROW(Run(kOrvexProgram, input), ProgramEnded);
    EXPECT_EQ(FileCount(), 0);
  }
}

// Input that ends before the dialog does is a read error; no file is written.
TEST_F(Dialog, EndOfInputIsAReadError) {
  // The input that stops after the second "a" has agreed to the settings but lacks the last enter.
  // It leaves no file either, so the log is written after that enter has been read.
  for (const char* input : {"", "7\n", "7\nX\n", "7\nX\n1\n", "7\nX\n1\nq\n", "7\nX\n1\na\n",
                            "7\nX\n1\na\na\n", "7\nX\n1\na\np\nccc\n"}) {
    SCOPED_TRACE(input);
    EXPECT_EQ(ErrorOf(kOrvexProgram, input), kDiskReadError);
    EXPECT_EQ(FileCount(), 0);
  }
}

TEST_F(Dialog, ANumberThatCannotBeReadIsError106) {
  // Inputs that start with 7 and X on lines of their own reach the time limit; the others fail at
  // the round. A round must be a whole number without point or exponent, so 7.0 and 1e3 are
  // refused, and so are 32768 and -32769, one step outside the range.
  for (const char* input :
       {"abc\n", "7x\n", "7 8\n", "0x10\n", "32768\n", "-32769\n", "99999999999999999999\n",
        "7\nX\nten\n", "7\nX\n1,5\n", "7\nX\ninf\n", "7\nX\nnan\n", "7\nX\n1e999\n", "7\nX\n.\n",
        "100000\n", "1e3\n", "7.0\n", " 7.5 \n"}) {
    SCOPED_TRACE(input);
    EXPECT_EQ(ErrorOf(kOrvexProgram, input), kInvalidNumericFormat);
    EXPECT_EQ(FileCount(), 0);
  }
  // ORVAN's wrapping to 8 bits has a limit too: 300 is accepted as 44, but this number is an
  // error.
  EXPECT_EQ(ErrorOf(kOrvanProgram, "5000000000\n"), kInvalidNumericFormat);
}

// A time limit is a plain decimal number of minutes whose seconds fit the
// record's field "Casovy limit : " (width 8, two decimals); anything else is
// error 106 before any file exists. Blank lines before it are passed over.
TEST_F(Dialog, TimeLimitTable) {
  // A marker far above the largest accepted limit of 99999.99, so it cannot be mistaken for an
  // expected value.
  constexpr double kRefused = 1e9;
  // The field's width sets the bounds: 1666.6665 minutes give 99999.99, exactly eight characters,
  // while 1666.7 give 100002.00, which is nine. The minus sign takes a place, so the lower bound
  // is -9999.99 and -166.7 minutes, or -10002.00, is refused.
  struct Case {
    const char* typed;
    double seconds;  // kRefused: run-time error 106
    const char* summary;
  } cases[] = {
      {"1e308", kRefused, ""},
      {"1e3", kRefused, ""},
      {"inf", kRefused, ""},
      {"nan", kRefused, ""},
      {"--5", kRefused, ""},
      {"-166.7", kRefused, ""},
      {"5-", kRefused, ""},
      {"7,5", kRefused, ""},
      {"1.2.3", kRefused, ""},
      {"99999999999999999999", kRefused, ""},
      {"1666.7", kRefused, ""},
      {"0x10", kRefused, ""},
      {".", kRefused, ""},
      {"7 5", kRefused, ""},
      {"0", 0, "  0.00"},
      {"0.001", 0.06, "  0.06"},
      {" 7.5 ", 450, "450.00"},
      {"\n\n7.5", 450, "450.00"},
      {".5", 30, " 30.00"},
      {"10.", 600, "600.00"},
      {"1666.6665", 99999.99, "99999.99"},
      // Zero and negative limits go to the time budget unchanged; none is
      // written as -0.00.
      {"-0", 0, "  0.00"},
      {"-0.00001", 0, "  0.00"},
      {"-5", -300, "-300.00"},
      {"+5", 300, "300.00"},
      {"-166.6665", -9999.99, "-9999.99"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const std::string input = std::string("7\nX\n") + c.typed + "\na\na\n\n";
    output_.clear();
    if (c.seconds == kRefused) {
      EXPECT_EQ(ErrorOf(kOrvexProgram, input), kInvalidNumericFormat);
      EXPECT_EQ(ErrorOf(kOrvanProgram, input), kInvalidNumericFormat);
      EXPECT_EQ(FileCount(), 0);
      continue;
    }
    Run(kOrvexProgram, input);
    // The seconds are a product of floating-point numbers, so they are compared with a small
    // tolerance; the summary line below is compared as exact text.
    EXPECT_NEAR(settings_.timeLimit, c.seconds, 1e-9);
    EXPECT_TRUE(Shows(std::string("Casovy limit pro program je   : ") + c.summary + " sekund \n"));
    // Every case uses round 7, which ORVEX would refuse if this log were still there.
    std::filesystem::remove("p7.log");
  }
  // An empty line and then the end of the input is a read error, not a number.
  EXPECT_EQ(ErrorOf(kOrvexProgram, "7\nX\n\n"), kDiskReadError);
}

// "p" hands over to the position entry; the board comes back row-first.
TEST_F(Dialog, AnswerPEntersAPosition) {
  // After "p" come eight rows, of which the third is "bcx". Then the key "a" accepts the position,
  // the key "n" says that black is not to move, and the last line end starts the game.
  Run(kOrvexProgram, "7\nX\n1\na\np\n\n\nbcx\n\n\n\n\n\nan\n");
  EXPECT_EQ(settings_.startChoice, 2);
  EXPECT_EQ(board_.at(3, 1), kWhite);
  EXPECT_EQ(board_.at(3, 2), kBlack);
  EXPECT_EQ(side_, kWhite);
  EXPECT_TRUE(Shows("{c2}Je cerny na tahu ? a/n \n{c15}Pro zacatek partie stisknete enter "));
  EXPECT_EQ(Slurp("p7.log"), "Verze 19.1.2001\r\n");
}

// The eight prompts follow each other directly because the console output does not contain the
// typed rows.
std::string RowPrompts() {
  std::string text;
  for (int r = 1; r <= 8; ++r) text += "{c2}Zadejte retezec " + std::to_string(r) + ". rady {c15}";
  return text;
}
const std::string kEmptyRow = " .  .  .  .  .  .  .  . \n";

TEST_F(Dialog, PositionEntryExactText) {
  // The two final letters are single keys without enter: the first accepts the position and is
  // echoed, the second gives black the move and is not.
  Enter("\n\nbcx\n\n\n\n\n\naa");
  EXPECT_EQ(output_,
            "{clear}{c15}Zadejte po radach aktualni pozici : \n"
            "Vzdy zadate retezec delky 8 ktery bude obsahovat znaky b,c,x \n"
            "Bily kamen ... b  Cerny kamen ... c  Prazdne pole ... x \n\n" +
                RowPrompts() + "\n" + kEmptyRow + kEmptyRow + " b  c  .  .  .  .  .  . \n" +
                kEmptyRow + kEmptyRow + kEmptyRow + kEmptyRow + kEmptyRow +
                "\n{c2}Souhlasite s nastavenou pozici? a/n/k {c15}a\n"
                "\n{c2}Je cerny na tahu ? a/n ");
  Board expected;
  expected.at(3, 1) = kWhite;
  expected.at(3, 2) = kBlack;
  // Compares the whole board, so a disc on any other square fails the test too.
  EXPECT_EQ(board_, expected);
  EXPECT_EQ(side_, kBlack);
}

// Only lowercase b and c place discs; a row counts its first eight characters.
TEST_F(Dialog, PositionEntryReadsEachRowLiterally) {
  // In the first row the capitals, the space, the 9 and the x leave their squares empty but still
  // use up a position, so b lands on 3 and the c's on 4 and 8. The second row is longer than eight
  // and its final b is dropped.
  Enter("BCbc 9xc\ncccccccccb\nbbbbbbbb\n\nx\n\n\nc\nxA");
  const char* rows[8] = {"..bc...c", "cccccccc", "bbbbbbbb", "........",
                         "........", "........", "........", "c......."};
  for (int r = 1; r <= 8; ++r)
    for (int c = 1; c <= 8; ++c) {
      char want = rows[r - 1][c - 1];
      SCOPED_TRACE("row " + std::to_string(r) + " position " + std::to_string(c));
      EXPECT_EQ(board_.at(r, c), want == 'c' ? kBlack : want == 'b' ? kWhite : kEmpty);
    }
  EXPECT_TRUE(Shows(" .  .  b  c  .  .  .  c \n c  c  c  c  c  c  c  c \n"));
  EXPECT_TRUE(Shows("{c15}x\n"));  // any key but n or k accepts
  EXPECT_EQ(side_, kWhite);        // and any key but a gives white the move
}

TEST_F(Dialog, PositionEntryAnswerNStartsAgainFromAnEmptyBoard) {
  // The first entry fills rows 1 and 2, and the second types a single c in row 8. Discs kept from
  // the first entry would break the comparison with a board that has one disc.
  Enter("cccccccc\nbbbbbbbb\n\n\n\n\n\n\nn\n\n\n\n\n\n\nc\naa");
  EXPECT_TRUE(Shows("{c15}n\n" + RowPrompts()));
  Board expected;
  expected.at(8, 1) = kBlack;
  EXPECT_EQ(board_, expected);
  EXPECT_EQ(side_, kBlack);
}

TEST_F(Dialog, PositionEntryAnswerKEndsTheProgram) {
  EXPECT_THROW(Enter("c\n\n\n\n\n\n\n\nk"), ProgramEnded);
  EXPECT_TRUE(Shows("{c15}k\n"));
  EXPECT_EQ(FileCount(), 0);
}

}  // namespace
}  // namespace orv

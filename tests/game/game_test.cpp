// Whole games of both programs, driven from the test: the setup dialog from a
// scripted console, the moves from scripted keys, a manual clock that advances
// on every reading, a fixed seed and date, in a fresh directory. The round's
// three files are compared byte for byte with checked expected files, and a
// few screens with checked expected PNGs.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "game/game_loop.h"
#include "game/settings.h"
#include "orvan_program.h"
#include "orvex_program.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/framebuffer.h"
#include "platform/runtime_error.h"
#include "platform/window.h"
#include "screen/screen_compare.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

struct EndRequested {};

// Screens as they stood when each turn's move chooser returned.
std::vector<std::unique_ptr<Screen>> turnScreens;
void CaptureTurnScreen(const GameState&) {
  turnScreens.push_back(std::make_unique<Screen>(screen));
}

std::string ReadWholeFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Keys for moving the cursor.
constexpr int R[] = {0, 77}, L[] = {0, 75}, U[] = {0, 72}, D[] = {0, 80};
struct Keys {
  std::vector<int> keys;
  Keys& Arrow(const int (&arrow)[2], int times = 1) {
    for (int i = 0; i < times; ++i) keys.insert(keys.end(), {arrow[0], arrow[1]});
    return *this;
  }
  Keys& Key(std::initializer_list<int> codes) {
    keys.insert(keys.end(), codes);
    return *this;
  }
  Keys& Wait(int polls) {  // the keyboard stays idle while the clock is polled
    keys.insert(keys.end(), polls, kNoKeyYet);
    return *this;
  }
};

class GameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    oldDir = fs::current_path();
    char pattern[] = "/tmp/orv_game_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    fs::current_path(dir);
    ThrowOnRunTimeError(true);
    SetEndProgramHook([] { throw EndRequested{}; });
    UseManualClock(36000, 0.01);
    const CalendarDate date{22, 12, 2026};
    SetTestDate(&date);
    RecordedTones().clear();
    turnScreens.clear();
  }
  void TearDown() override {
    fs::current_path(oldDir);
    fs::remove_all(dir);
    UseRealConsole();
    UseRealKeys();
    UseSystemClock();
    SetTestDate(nullptr);
    SetEndProgramHook(nullptr);
    ThrowOnRunTimeError(false);
    turnScreens.clear();
  }

  int Play(const Program& program, const std::string& dialog, const Keys& keys) {
    UseScriptedConsole(dialog, &consoleOutput);
    UseScriptedKeys(keys.keys);
    GameOptions options;
    options.window = false;
    options.fixedSeed = true;
    options.seed = 12345;
    options.turnEnded = &CaptureTurnScreen;
    try {
      return RunProgram(program, options);
    } catch (const ScriptEnded&) {
      ADD_FAILURE() << "the keys ran out; the move record:\n" << Dump(".txt");
    } catch (const RunTimeFailure& failure) {
      ADD_FAILURE() << "run-time error " << failure.code << "; the move record:\n" << Dump(".txt");
    }
    return -1;
  }

  std::string Dump(const char* ext) {
    std::string all;
    for (const auto& entry : fs::directory_iterator(dir)) {
      if (entry.path().extension() == ext) all += ReadWholeFile(entry.path());
    }
    return all + "\nconsole:\n" + consoleOutput;
  }

  // Each of the round's files against tests/game/expected/<prefix><ext>.
  void ExpectFiles(const std::string& round, const std::string& prefix,
                   std::initializer_list<const char*> exts = {".txt", ".par", ".log"}) {
    for (const char* ext : exts) {
      const fs::path actual = dir / ("p" + round + ext);
      const fs::path expected = fs::path(ORV_EXPECTED_DIR) / (prefix + ext);
      ASSERT_TRUE(fs::exists(actual)) << actual;
      const std::string text = ReadWholeFile(actual);
      fs::copy_file(actual, fs::path(ORV_TEST_OUTPUT_DIR) / (prefix + ext),
                    fs::copy_options::overwrite_existing);
      if (std::getenv("ORV_UPDATE_EXPECTED")) {
        fs::copy_file(actual, expected, fs::copy_options::overwrite_existing);
        continue;
      }
      EXPECT_EQ(text, ReadWholeFile(expected))
          << "p" << round << ext << " differs from " << expected;
    }
  }

  void ExpectTurnScreen(size_t turn, const std::string& name) {
    ASSERT_LT(turn, turnScreens.size());
    screen = *turnScreens[turn];
    test::ExpectScreenMatches(name);
  }

  fs::path oldDir, dir;
  std::string consoleOutput;
};

std::string Dialog(const std::string& round, const std::string& programBlack,
                   std::initializer_list<const char*> rows, char blackToMove) {
  std::string text = round + "\nNovak\n1\n" + programBlack + "\np\n";
  for (const char* row : rows) text += std::string(row) + "\n";
  text += "a";
  text += blackToMove;
  text += "\n";
  return text;
}

// ORVEX plays white against the human from a typed position with six empty
// squares; the human takes back after the program's first reply, then plays
// the game to its end. The running clock is shown in the first entry.
TEST_F(GameTest, OrvexGameWithTakeBackAfterTheReply) {
  const std::string dialog = Dialog("5", "n",
                                    {"cccccccc", "cccccccc", "cccbbbbb", "ccbbbbbb", "cbbbbbbb",
                                     "cbbbbbbx", "cbbbbbxx", "cbbbbxxx"},
                                    'a');
  Keys keys;
  keys.Wait(60).Arrow(R, 2).Arrow(D, 4).Key({13});  // F8
  keys.Key({8, 'a'});                               // take back F8 and the reply
  keys.Arrow(R, 7).Arrow(D, 5).Key({13});           // from A1 to H6
  keys.Arrow(R).Arrow(D).Key({13});                 // H8, after the program's G7
  keys.Arrow(L).Arrow(D).Key({13});                 // G8 from H7; F8 is forced
  keys.Key({13});                                   // the human's pass; the program passes
  keys.Key({'x', 13});                              // the end of the game
  ASSERT_EQ(Play(kOrvexProgram, dialog, keys), 0);
  test::ExpectScreenMatches("orvex_game_over");
  ExpectFiles("5", "orvex_game");
  ExpectTurnScreen(0, "orvex_first_entry");
  ExpectTurnScreen(1, "orvex_budget");
  // The take-back question, the human's pass, the program's pass: 440 Hz each.
  EXPECT_EQ(RecordedTones(), (std::vector<int>{440, 440, 440}));
}

// ORVAN plays white; every reply of the program is forced. The human passes
// between two program moves and then takes back: four plies are undone and
// two back lines written. Next the human takes back from the pass wait (one
// back line), and finally plays the game to its end.
TEST_F(GameTest, OrvanGameWithTakeBacksOverAPassAndFromThePassWait) {
  const std::string dialog = Dialog("300", "n",
                                    {"bbbbcccc", "bbbbcccc", "xxxxcccc", "cccccccc", "cccccccc",
                                     "cccccccc", "cccccccc", "cccccccc"},
                                    'a');
  Keys keys;
  keys.Arrow(L).Arrow(U).Key({13});        // C3 from D4; D3 is forced
  keys.Key({'x', 13});                     // the human passes; B3 is forced
  keys.Key({8, 'a'});                      // take back to before C3
  keys.Arrow(R, 2).Arrow(D, 2).Key({13});  // C3 from A1; D3 is forced
  keys.Key({8, 'a'});                      // take back from the pass wait
  keys.Arrow(R, 2).Arrow(D, 2).Key({13});  // C3 again; D3 is forced
  keys.Key({13});                          // pass; B3 is forced
  keys.Arrow(L).Key({13});                 // A3; the program passes
  keys.Key({13});                          // the human passes too
  keys.Key({13});                          // the end of the game
  ASSERT_EQ(Play(kOrvanProgram, dialog, keys), 0);
  test::ExpectScreenMatches("orvan_game_over");
  ExpectFiles("44", "orvan_game");  // round 300 is held in 8 bits
  // Pass waits 100 ms, questions 200 ms, at 440 Hz; the program's pass at 660 Hz.
  EXPECT_EQ(RecordedTones(), (std::vector<int>{440, 440, 440, 440, 440, 660, 440}));
}

// Nobody can move in the typed position: the program (black, to move) passes
// with its beep, the human's pass wait ignores Backspace (nothing to take
// back), and after two pass lines the game is over.
TEST_F(GameTest, NobodyCanMove) {
  const std::string dialog =
      Dialog("-2", "a", {"cxxxxxxx", "", "", "", "", "", "", "xxxxxxxc"}, 'a');
  Keys keys;
  keys.Key({8, 13});  // Backspace ignored, Enter at the human's pass
  keys.Key({13});     // the end of the game
  ASSERT_EQ(Play(kOrvexProgram, dialog, keys), 0);
  ExpectFiles("-2", "nobody_moves", {".txt", ".par"});
  EXPECT_EQ(RecordedTones(), (std::vector<int>{440, 440}));
}

// A confirmed Escape ends the program during play: the move record has no
// result block and there is no game record.
TEST_F(GameTest, EscapeEndsThePlayWithoutResult) {
  const std::string dialog = "9\nNovak\n10\nn\na\n\n";
  Keys keys;
  keys.Key({27, 'n', 27, 'a'});
  EXPECT_THROW(Play(kOrvexProgram, dialog, keys), EndRequested);
  const std::string record = ReadWholeFile(dir / "p9.txt");
  EXPECT_EQ(record.find("Vysledek"), std::string::npos);
  EXPECT_NE(record.find("Rychlost pocitace : "), std::string::npos);
  EXPECT_FALSE(fs::exists(dir / "p9.par"));
  EXPECT_EQ(ReadWholeFile(dir / "p9.log"), "Verze 19.1.2001\r\n");
}

}  // namespace
}  // namespace orv

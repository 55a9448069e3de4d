// The input detection of the review on files of each kind that a newcomer
// brings: a move record whose round was ended early, a transcript typed
// with blanks, a file of blanks only.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "game/tournament_files.h"
#include "records/game_input.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

class GameInput : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/orv_game_input_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  std::string Put(const std::string& text) {
    const std::string path = (dir_ / "game.txt").string();
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  fs::path dir_;
};

const char* const kHeader =
    "ORVEX - Jan Novak\r\nCasovy limit :   600.00\r\nRychlost pocitace :     4321\r\n\r\n";

// The programs refuse a record without its result as before; the review
// takes its plies, knowing that no result line came.
TEST_F(GameInput, MoveRecordEndedBeforeItsResult) {
  const std::string path = Put(std::string(kHeader) +
                               "6 5        1.000000\r\n6 4        0.000000\r\nback\r\n"
                               "6 5        1.000000\r\n");
  MoveRecord record;
  std::string error;
  EXPECT_FALSE(ReadMoveRecord(path, record, error));
  EXPECT_EQ(error, path + ":9: the record ends where a ply line should follow");
  EXPECT_TRUE(record.endedBeforeResult);

  GameInfo info;
  ASSERT_TRUE(ReadGameFile(path, 0, record, info, error)) << error;
  EXPECT_TRUE(info.noResultLine);
  EXPECT_FALSE(info.resultGiven);
  ASSERT_EQ(record.plies.size(), 1u);
  EXPECT_EQ(record.plies[0].move, (Square{6, 5}));
  EXPECT_EQ(record.plies[0].line, 8);

  // A record broken otherwise is still refused, the flag unset.
  const std::string broken = Put(std::string(kHeader) + "6 5  one\r\n");
  EXPECT_FALSE(ReadGameFile(broken, 0, record, info, error));
  EXPECT_FALSE(record.endedBeforeResult);
  EXPECT_EQ(error, broken + ":5: not a ply line (column, row, value) or 'back': '6 5  one'");
}

TEST_F(GameInput, SpacedTranscriptsAndEmptyFiles) {
  const struct {
    const char* text;
    size_t plies;  // 0: refused with `error` after the file's name
    const char* error;
  } cases[] = {
      {"F5 D6 C3\n", 3, ""},
      {"  f5  d6\tc3 pa \r\n\n", 4, ""},
      {"f5d6 C3D3\n", 4, ""},
      {"F5\n", 1, ""},
      {"", 0, ": the file is empty"},
      {"\n \r\n\t\n", 0, ": the file is empty"},
      // Read as a games file's line, whose result word is wanted after the plies.
      {"f5 d6 3-2\n", 0, ":1: not a game line 'TRANSCRIPT B-W': 'f5 d6 3-2'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string path = Put(c.text);
    MoveRecord record;
    GameInfo info;
    std::string error;
    const bool read = ReadGameFile(path, 0, record, info, error);
    EXPECT_EQ(read, c.plies > 0) << error;
    if (read) {
      EXPECT_EQ(info.format, "transcript");
      EXPECT_EQ(record.plies.size(), c.plies);
    } else {
      EXPECT_EQ(error, path + c.error);
    }
  }
}

}  // namespace
}  // namespace orv

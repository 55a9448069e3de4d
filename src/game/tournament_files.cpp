#include "game/tournament_files.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/format.h"
#include "platform/runtime_error.h"

namespace orv {
namespace {

// Closes a file that a run-time error left open on its way out (the program
// itself exits then; a test that catches the error goes on).
struct CloseOnUnwind {
  TextFile& file;
  ~CloseOnUnwind() {
    if (file.handle) std::fclose(file.handle);
    file.handle = nullptr;
  }
};

// One group of lines appended to the move record: open, write, close.
template <typename Write>
void AppendToMoveRecord(const GameSettings& settings, Write write) {
  TextFile file;
  CloseOnUnwind guard{file};
  AppendTextFile(file, settings.moveRecordName);
  write(file);
  CloseTextFile(file);
}

// The game record is rebuilt from a move record that this program wrote; a
// record that ends early is a read error rather than an endless loop.
std::string NextLine(TextFile& file) {
  std::string line;
  if (!ReadLine(file, line)) RunTimeError(kDiskReadError);
  return line;
}

// Up to `count` whole numbers from `text`, separated by blanks; missing ones 0.
std::vector<long> NumbersOf(const std::string& text, int count) {
  std::vector<long> numbers(count, 0);
  const char* p = text.c_str();
  for (int i = 0; i < count; ++i) {
    char* end = nullptr;
    long n = std::strtol(p, &end, 10);
    if (end == p) break;
    numbers[i] = n;
    p = end;
  }
  return numbers;
}

}  // namespace

void CreateMoveRecord(TextFile& file, const GameSettings& settings) {
  CreateTextFile(file, settings.moveRecordName);
  WriteLine(file, settings.matchTitle);
  WriteLine(file, "Casovy limit : " + FormatReal(settings.timeLimit, 8, 2));
}

void WriteSpeedLine(TextFile& file, int32_t speedCount) {
  WriteLine(file, "Rychlost pocitace : " + FormatInt(speedCount, 8));
  WriteLine(file);
}

void WriteStartPositionBlock(TextFile& file, const Board& typedBoard, Side side) {
  WriteLine(file, "Pozice byla zadana ");
  for (int r = 1; r <= 8; ++r) {
    std::string line;
    for (int c = 1; c <= 8; ++c) line += FormatInt(typedBoard.at(r, c)) + " ";
    WriteLine(file, line);
  }
  WriteLine(file);
  WriteLine(file, "Zacina hrac " + FormatInt(side));
  WriteLine(file);
}

void AppendPlyLine(const GameSettings& settings, Square lastMove, double moveValue) {
  AppendToMoveRecord(settings, [&](TextFile& file) {
    WriteLine(file, FormatInt(lastMove.column) + " " + FormatInt(lastMove.row) + "    " +
                        FormatReal(moveValue, 12, 6));
  });
}

void AppendBackLine(const GameSettings& settings) {
  AppendToMoveRecord(settings, [](TextFile& file) { WriteLine(file, "back"); });
}

void AppendResultBlock(const GameSettings& settings, int blackDiscs, int whiteDiscs) {
  AppendToMoveRecord(settings, [&](TextFile& file) {
    WriteLine(file);
    WriteLine(file, "Vysledek  " + FormatInt(blackDiscs, 4) + " : " + FormatInt(whiteDiscs, 4));
  });
}

void WriteGameRecord(const GameSettings& settings, const Program& program) {
  TextFile moves, game;
  CloseOnUnwind movesGuard{moves}, gameGuard{game};
  OpenTextFileForReading(moves, settings.moveRecordName);
  CreateTextFile(game, settings.gameRecordName);

  WriteLine(game, NextLine(moves));
  WriteLine(game);
  WriteLine(game, NextLine(moves) + " sekund ");
  WriteLine(game, NextLine(moves) + " pozic ");
  CalendarDate date = TodayDate();
  WriteLine(game, "Partie ze dne : " + FormatInt(date.day) + "." + FormatInt(date.month) + "." +
                      FormatInt(date.year));
  NextLine(moves);
  WriteLine(game, std::string("Verze programu ze dne : ") + program.versionDate);
  WriteLine(game);

  // The plies of the line that was finally played: a back line removes the
  // last two. The list grows as needed, so no record can overrun it.
  struct Ply {
    int column, row;
  };
  std::vector<Ply> plies;
  int startBoard[9][9] = {};  // [typed row][position], 1 black, 2 white
  int startOffset = 0;
  int passes = 0;
  while (passes < 2) {
    std::string line = NextLine(moves);
    if (line.empty()) continue;
    if (line[0] == 'b') {
      passes = 0;
      if (plies.size() >= 2) plies.resize(plies.size() - 2);
    } else if (line[0] == 'P') {
      int discs = 0;
      for (int r = 1; r <= 8; ++r) {
        std::vector<long> cells = NumbersOf(NextLine(moves), 8);
        for (int c = 1; c <= 8; ++c) {
          startBoard[r][c] = static_cast<int>(cells[c - 1]);
          if (cells[c - 1] != 0) ++discs;
        }
      }
      startOffset = discs - 4;
      WriteText(game, "Byla nastavena pocatecni pozice : ");
      NextLine(moves);
      WriteLine(game, NextLine(moves));
      WriteLine(game);
      NextLine(moves);
    } else {
      int column = line[0] - '0';
      int row = static_cast<int>(NumbersOf(line.substr(1), 1)[0]);
      passes = (column == 0 && row == 0) ? passes + 1 : 0;
      plies.push_back({column, row});
    }
  }

  int moveNumber[9][9] = {};  // [column][row]
  int n = 0;
  for (const Ply& ply : plies) {
    if (ply.column <= 0 || ply.row <= 0) continue;
    ++n;
    if (ply.column <= 8 && ply.row <= 8) moveNumber[ply.column][ply.row] = n;
  }

  NextLine(moves);
  WriteLine(game, NextLine(moves));
  CloseTextFile(moves);
  WriteLine(game);

  for (int r = 1; r <= 8; ++r) {
    std::string line;
    for (int c = 1; c <= 8; ++c) {
      if (startBoard[r][c] == kBlack) {
        line += "  c ";
      } else if (startBoard[r][c] == kWhite) {
        line += "  b ";
      } else {
        line += FormatInt(moveNumber[c][r] + startOffset, 3) + " ";
      }
    }
    WriteLine(game, line);
  }
  CloseTextFile(game);
}

}  // namespace orv

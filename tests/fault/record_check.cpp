// record_check: the fault suite's independent reading of a move record as it
// stands on disk, even cut short by a killed program. It checks every line's
// form (CR LF ends, the header, the typed start block, ply lines, back lines,
// the result block), replays the plies with the rules (every move legal, every
// pass forced, a back line undoing two plies, a result that matches the
// discs) and prints where the game stands for the driving script:
//   plies N            ply lines kept after take-backs
//   tomove S           1 black, 2 white
//   moves C4 D3 ...    legal moves of the side to move (none: it must pass)
//   last C R           the last ply line's square (4 4 before the first)
//   cursor C R         where the human's cursor starts now: the last move,
//                      D4 at the start, A1 after a pass or a take-back
//   finished 0|1       1 once the result line is there
// A broken record prints "record_check: FILE line N: what" and exits 1.
//
// It is written apart from the game record's reader on purpose: a fault that
// both readers shared would otherwise pass unseen.

#include <cstdio>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "board/board.h"

namespace {

using namespace orv;

struct Replay {
  std::string file;
  int lineNumber = 0;
};

[[noreturn]] void Broken(const Replay& r, const std::string& what) {
  std::fprintf(stderr, "record_check: %s line %d: %s\n", r.file.c_str(), r.lineNumber,
               what.c_str());
  std::exit(1);
}

struct Position {
  Board board;
  Side side = kBlack;
};

int Count(const Board& b, Cell c) {
  int n = 0;
  for (Cell x : b.cells) n += x == c;
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: record_check MOVE_RECORD\n");
    return 2;
  }
  Replay r;
  r.file = argv[1];
  std::ifstream in(r.file, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "record_check: %s cannot be read\n", argv[1]);
    return 1;
  }
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = text.find("\r\n", at);
    r.lineNumber = static_cast<int>(lines.size()) + 1;
    if (end == std::string::npos) Broken(r, "incomplete last line (no CR LF)");
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  for (size_t i = 0; i < lines.size(); ++i) {
    r.lineNumber = static_cast<int>(i) + 1;
    if (lines[i].find_first_of("\r\n") != std::string::npos) Broken(r, "a lone CR or LF inside");
  }

  size_t i = 0;
  auto next = [&]() -> const std::string* {
    if (i >= lines.size()) return nullptr;
    r.lineNumber = static_cast<int>(i) + 1;
    return &lines[i++];
  };
  auto expect = [&](const std::regex& form, const char* what) -> bool {
    const std::string* line = next();
    if (!line) return false;
    if (!std::regex_match(*line, form)) Broken(r, std::string("not ") + what + ": '" + *line + "'");
    return true;
  };

  std::vector<Position> stack(1);
  StandardPosition(stack[0].board, stack[0].side);
  int passes = 0;
  bool finished = false;
  int lastColumn = 4, lastRow = 4;
  int cursorColumn = 4, cursorRow = 4;
  const std::regex anyLine(".*");
  const std::regex limitLine("Casovy limit : [ 0-9]{5}\\.[0-9]{2}");
  const std::regex speedLine("Rychlost pocitace : [ 0-9]{7}[0-9]");
  const std::regex emptyLine("");
  const std::regex cellsLine("([012] ){8}");
  const std::regex startsLine("Zacina hrac [12]");
  const std::regex plyLine("([0-8]) ([0-8])    ([ -]*[0-9]+\\.[0-9]{6})");
  const std::regex resultLine("Vysledek  ([ 0-9]{3}[0-9]) : ([ 0-9]{3}[0-9])");

  // The header is written in one go; the record may end after any group.
  const bool header = expect(anyLine, "the title") && expect(limitLine, "the time-limit line") &&
                      expect(speedLine, "the speed line") && expect(emptyLine, "an empty line");
  if (header && i < lines.size() && lines[i] == "Pozice byla zadana ") {
    next();
    Board typed;
    for (int row = 1; row <= 8; ++row) {
      if (!expect(cellsLine, "a row of the start position")) Broken(r, "start block cut short");
      for (int column = 1; column <= 8; ++column)
        typed.at(column, row) = static_cast<Cell>(lines[i - 1][2 * (column - 1)] - '0');
    }
    if (!expect(emptyLine, "an empty line") || !expect(startsLine, "the side line") ||
        !expect(emptyLine, "an empty line"))
      Broken(r, "start block cut short");
    stack[0].board = typed;
    stack[0].side = static_cast<Side>(lines[i - 2].back() - '0');
  }

  while (header && !finished) {
    const std::string* line = next();
    if (!line) break;
    std::smatch m;
    if (*line == "back") {
      if (stack.size() < 3) Broken(r, "a back line with fewer than two plies to undo");
      stack.resize(stack.size() - 2);
      passes = 0;
      cursorColumn = cursorRow = 1;
    } else if (std::regex_match(*line, m, plyLine)) {
      if (passes == 2) Broken(r, "a ply after two passes");
      const int column = std::stoi(m[1]), row = std::stoi(m[2]);
      Position p = stack.back();
      MoveMap map;
      uint8_t count = 0;
      GenerateMoveMap(p.board, p.side, map, count);
      if (column == 0 && row == 0) {
        if (count != 0) Broken(r, "a pass while the side has a move");
        ++passes;
      } else {
        uint8_t legal = 0;
        if (column == 0 || row == 0) Broken(r, "no square");
        PlayMove(p.board, column, row, p.side, p.board, legal);
        if (!legal) Broken(r, "an illegal move " + *line);
        passes = 0;
      }
      p.side = Opponent(p.side);
      stack.push_back(p);
      lastColumn = column;
      lastRow = row;
      cursorColumn = column == 0 ? 1 : column;
      cursorRow = column == 0 ? 1 : row;
    } else if (line->empty()) {
      if (passes != 2) Broken(r, "an empty line before the game is over");
      if (!expect(resultLine, "the result line")) Broken(r, "result block cut short");
      std::regex_match(lines[i - 1], m, resultLine);
      const Board& b = stack.back().board;
      if (std::stoi(m[1]) != Count(b, kBlack) || std::stoi(m[2]) != Count(b, kWhite))
        Broken(r, "a result that is not the final position's");
      finished = true;
    } else {
      Broken(r, "no ply line: '" + *line + "'");
    }
  }
  if (i < lines.size()) {
    r.lineNumber = static_cast<int>(i) + 1;
    Broken(r, "lines after the result");
  }

  const Position& p = stack.back();
  MoveMap map;
  uint8_t count = 0;
  GenerateMoveMap(p.board, p.side, map, count);
  std::printf("plies %zu\ntomove %d\nmoves", stack.size() - 1, p.side);
  for (int column = 1; column <= 8; ++column)
    for (int row = 1; row <= 8; ++row)
      if (map.at(column, row) && !finished)
        std::printf(
            " %s",
            SquareName(Square{static_cast<uint8_t>(column), static_cast<uint8_t>(row)}).c_str());
  std::printf("\nlast %d %d\ncursor %d %d\nfinished %d\n", lastColumn, lastRow, cursorColumn,
              cursorRow, finished ? 1 : 0);
  return 0;
}

#include "game/tournament_files.h"

#include <cmath>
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

// The longest line a move record holds: the programs' lines are at most the
// 255 characters of the match title; anything much longer is no record, and
// is read no further than this.
constexpr size_t kMaxRecordLine = 1024;

// The lines of a move record with their numbers; false at the end of the file
// and at a line longer than kMaxRecordLine (`tooLong` set, `number` that line's).
struct RecordLines {
  TextFile file;
  int number = 0;
  bool tooLong = false;
  bool Next(std::string& line) {
    const LineRead read = ReadBoundedLine(file, line, kMaxRecordLine);
    if (read == LineRead::kEnd) return false;
    ++number;
    tooLong = read == LineRead::kTooLong;
    return !tooLong;
  }
  std::string TooLongText() const {
    return "a line longer than " + std::to_string(kMaxRecordLine) + " characters";
  }
};

// A line quoted in an error message: at most 40 characters, anything not
// printable shown as '?'.
std::string Quoted(const std::string& line) {
  std::string q = "'";
  for (size_t i = 0; i < line.size() && i < 40; ++i)
    q += (line[i] >= 32 && line[i] < 127) ? line[i] : '?';
  return q + (line.size() > 40 ? "...'" : "'");
}

// The blank-separated words of a line.
std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && line[i] == ' ') ++i;
    size_t j = i;
    while (j < line.size() && line[j] != ' ') ++j;
    if (j > i) words.push_back(line.substr(i, j - i));
    i = j;
  }
  return words;
}

// A whole decimal number in [lo, hi]: digits and nothing else (no sign, no
// blank, no NUL or other control byte).
bool WholeNumber(const std::string& text, long lo, long hi, long& value) {
  if (text.empty() || text.size() > 9) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  value = std::strtol(text.c_str(), nullptr, 10);
  return value >= lo && value <= hi;
}

// A finite real in the fixed notation the ply lines are written in: a sign,
// digits and a point, nothing else.
bool RealNumber(const std::string& text, double& value) {
  if (text.empty() || text.find_first_not_of("+-.0123456789") != std::string::npos) return false;
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  return end == text.c_str() + text.size() && std::isfinite(value);
}

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// What ReadMoveRecord reads after the header: the start block, the plies and
// back lines up to two passes in a row, the empty line and the result.
bool ReadRecordBody(RecordLines& in, MoveRecord& record, std::string& error) {
  auto fail = [&](int line, const std::string& what) {
    error = ShortenMiddle(record.fileName) + ":" + std::to_string(line) + ": " + what;
    return false;
  };
  std::string line;
  auto next = [&](const char* expected) {
    if (in.Next(line)) return true;
    if (in.tooLong) return fail(in.number, in.TooLongText());
    fail(in.number + 1, std::string("the record ends where ") + expected + " should follow");
    return false;
  };

  int passes = 0;
  bool first = true;
  // A clean end of the file where a ply or the result should follow.
  auto endedEarly = [&] {
    record.endedBeforeResult = !in.tooLong;
    return false;
  };
  while (passes < 2) {
    if (!next("a ply line")) return endedEarly();
    const bool atStart = first;
    first = false;
    if (line.empty()) continue;
    if (line == "Pozice byla zadana ") {
      if (!atStart) return fail(in.number, "a start position block after the first ply");
      record.typedStart = true;
      for (int r = 1; r <= 8; ++r) {
        if (!next("a row of the start position")) return false;
        const std::vector<std::string> cells = Words(line);
        if (cells.size() != 8) return fail(in.number, "not a row of eight cells: " + Quoted(line));
        for (int c = 1; c <= 8; ++c) {
          long v = 0;
          if (!WholeNumber(cells[c - 1], 0, 2, v))
            return fail(in.number, "a cell is not 0, 1 or 2: " + Quoted(line));
          record.typedBoard.at(r, c) = static_cast<Cell>(v);
        }
      }
      if (!next("an empty line")) return false;
      if (!line.empty()) return fail(in.number, "not an empty line: " + Quoted(line));
      if (!next("the side to move")) return false;
      long side = 0;
      if (!StartsWith(line, "Zacina hrac ") || !WholeNumber(line.substr(12), 1, 2, side))
        return fail(in.number, "not 'Zacina hrac 1' or 'Zacina hrac 2': " + Quoted(line));
      record.firstSideLine = line;
      record.firstSide = static_cast<Side>(side);
      if (!next("an empty line")) return false;
      if (!line.empty()) return fail(in.number, "not an empty line: " + Quoted(line));
      first = true;  // the plies follow
      continue;
    }
    if (line == "back") {
      passes = 0;
      if (record.plies.size() >= 2) record.plies.resize(record.plies.size() - 2);
      continue;
    }
    if (StartsWith(line, "Vysledek"))
      return fail(in.number, "the result before two passes in a row: the game is not over");
    const std::vector<std::string> words = Words(line);
    long column = 0, row = 0;
    double value = 0;
    if (words.size() != 3 || !WholeNumber(words[0], 0, 8, column) ||
        !WholeNumber(words[1], 0, 8, row) || !RealNumber(words[2], value) ||
        ((column == 0) != (row == 0)))
      return fail(in.number, "not a ply line (column, row, value) or 'back': " + Quoted(line));
    passes = column == 0 ? passes + 1 : 0;
    record.plies.push_back(
        {Square{static_cast<uint8_t>(column), static_cast<uint8_t>(row)}, value, in.number});
  }

  if (!next("the result")) return endedEarly();
  if (!line.empty())
    return fail(in.number, "not the empty line before the result: " + Quoted(line));
  if (!next("the result")) return endedEarly();
  const std::vector<std::string> words = Words(line);
  long black = 0, white = 0;
  if (!StartsWith(line, "Vysledek  ") || words.size() != 4 || words[2] != ":" ||
      !WholeNumber(words[1], 0, 64, black) || !WholeNumber(words[3], 0, 64, white) ||
      black + white > 64)
    return fail(in.number, "not the result line 'Vysledek  B : W': " + Quoted(line));
  record.resultLine = line;
  record.resultLineNumber = in.number;
  record.blackDiscs = static_cast<int>(black);
  record.whiteDiscs = static_cast<int>(white);
  // The result ends the record: the programs write nothing after it, but
  // blank lines (an editor's or a mail's) may follow.
  while (in.Next(line))
    if (line.find_first_not_of(" \t\r") != std::string::npos)
      return fail(in.number, "the record goes on after the result: " + Quoted(line));
  if (in.tooLong) return fail(in.number, in.TooLongText());
  return true;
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

bool ReadMoveRecord(const std::string& fileName, MoveRecord& record, std::string& error) {
  record = MoveRecord{};
  record.fileName = fileName;
  RecordLines in;
  CloseOnUnwind guard{in.file};
  OpenTextFileForReading(in.file, fileName);
  const std::string shownName = ShortenMiddle(fileName);
  auto header = [&](std::string& line, const char* prefix, const char* what) {
    if (!in.Next(line)) {
      if (in.tooLong)
        error = shownName + ":" + std::to_string(in.number) +
                ": not a move record: " + in.TooLongText();
      else
        error = shownName + ":" + std::to_string(in.number + 1) +
                ": not a move record: it ends where " + what + " should follow";
      return false;
    }
    if (!StartsWith(line, prefix)) {
      error = shownName + ":" + std::to_string(in.number) + ": not a move record: " + what +
              " expected, found " + Quoted(line);
      return false;
    }
    return true;
  };
  std::string empty;
  bool ok = header(record.title, "", "the match title") &&
            header(record.timeLimitLine, "Casovy limit : ", "the time limit line") &&
            header(record.speedLine, "Rychlost pocitace : ", "the speed line") &&
            header(empty, "", "the empty line of the header");
  if (ok && !empty.empty()) {
    error = shownName + ":4: not a move record: the header's empty line holds " + Quoted(empty);
    ok = false;
  }
  ok = ok && ReadRecordBody(in, record, error);
  CloseTextFile(in.file);
  return ok;
}

void RecordStart(const MoveRecord& record, Board& board, Side& side) {
  if (!record.typedStart) {
    StandardPosition(board, side);
    return;
  }
  for (int c = 1; c <= 8; ++c)
    for (int r = 1; r <= 8; ++r) board.at(c, r) = record.typedBoard.at(r, c);
  side = record.firstSide;
}

void WriteGameRecord(const GameSettings& settings, const Program& program) {
  MoveRecord record;
  std::string error;
  if (!ReadMoveRecord(settings.moveRecordName, record, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    RunTimeError(kDiskReadError);
  }

  TextFile game;
  CloseOnUnwind gameGuard{game};
  CreateTextFile(game, settings.gameRecordName);
  WriteLine(game, record.title);
  WriteLine(game);
  WriteLine(game, record.timeLimitLine + " sekund ");
  WriteLine(game, record.speedLine + " pozic ");
  CalendarDate date = TodayDate();
  WriteLine(game, "Partie ze dne : " + FormatInt(date.day) + "." + FormatInt(date.month) + "." +
                      FormatInt(date.year));
  WriteLine(game, std::string("Verze programu ze dne : ") + program.versionDate);
  WriteLine(game);

  // The start block's discs count as moves already made: the n-th move gets
  // the number n + discs - 4.
  int startOffset = 0;
  if (record.typedStart) {
    int discs = 0;
    for (Cell c : record.typedBoard.cells) discs += c != kEmpty;
    startOffset = discs - 4;
    WriteLine(game, "Byla nastavena pocatecni pozice : " + record.firstSideLine);
    WriteLine(game);
  }

  int moveNumber[9][9] = {};  // [column][row]
  int n = 0;
  for (const RecordedPly& ply : record.plies) {
    if (ply.move == kNoMove) continue;
    moveNumber[ply.move.column][ply.move.row] = ++n;
  }

  WriteLine(game, record.resultLine);
  WriteLine(game);

  for (int r = 1; r <= 8; ++r) {
    std::string line;
    for (int c = 1; c <= 8; ++c) {
      const Cell start = record.typedBoard.at(r, c);  // empty without a typed start
      if (start == kBlack) {
        line += "  c ";
      } else if (start == kWhite) {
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

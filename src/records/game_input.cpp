/*
 * Reads one game from a file in one of four formats into a MoveRecord and a GameInfo. ReadGameFile
 * judges the format by the first lines: "(;" opens GGF, a first line that starts like a transcript
 * means a transcript or a games file, and the rest goes to the move record reader, which gets the
 * path and not the text. ChooseGame settles which game is meant, with 0 for no choice given. A
 * failure returns false with one message in `error`, and the record and info may then be partly
 * filled.
 */
#include "records/game_input.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/format.h"
#include "records/games_file.h"
#include "records/ggf.h"
#include "records/record_text.h"

namespace orv {
namespace {

// Longer inputs are no game file of ours (a GGF archive of a server is a few
// megabytes).
constexpr size_t kMaxInputBytes = size_t{64} << 20;
constexpr size_t kMaxQuoted = 40;

// A line without the blanks at its ends, and its number in the file, counted from 1.
struct Line {
  std::string text;
  int number = 0;
};

// Blank lines are dropped but still counted, so messages name the line an editor shows: in
// "\n\nf5d6" the one line kept has number 3. Trimming also takes the '\r' of a "\r\n" line end.
std::vector<Line> NonEmptyLines(const std::string& text) {
  std::vector<Line> lines;
  std::istringstream in(text);
  int number = 0;
  for (std::string l; std::getline(in, l);) {
    ++number;
    while (!l.empty() && std::isspace(static_cast<unsigned char>(l.back()))) l.pop_back();
    size_t start = 0;
    while (start < l.size() && std::isspace(static_cast<unsigned char>(l[start]))) ++start;
    if (start < l.size()) lines.push_back({l.substr(start), number});
  }
  return lines;
}

// A transcript's pair of characters: a square or "pa", either case.
bool IsTranscriptPair(const std::string& text, size_t at) {
  if (at + 2 > text.size()) return false;
  const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(text[at])));
  const char d = static_cast<char>(std::tolower(static_cast<unsigned char>(text[at + 1])));
  return (c >= 'a' && c <= 'h' && d >= '1' && d <= '8') || (c == 'p' && d == 'a');
}

// A line of transcript words only ("F5 D6 C3", "f5d6 c3"): each word one or
// more plies.
bool SpacedTranscript(const std::string& text) {
  std::istringstream words(text);
  bool any = false;
  for (std::string w; words >> w; any = true) {
    if (w.size() % 2 != 0) return false;
    for (size_t i = 0; i < w.size(); i += 2)
      if (!IsTranscriptPair(w, i)) return false;
  }
  // False for a text without words, which the loop alone would let pass.
  return any;
}

std::string WithoutBlanks(const std::string& text) {
  std::string out;
  for (char c : text)
    if (!std::isspace(static_cast<unsigned char>(c))) out += c;
  return out;
}

// A first line that is a transcript, or a games file's line, broken or not:
// its first word opens with two plies (or is one ply and a character), and
// the next line is not a move record's time limit line.
bool StartsLikeTranscript(const std::vector<Line>& lines) {
  if (lines.empty()) return false;
  if (lines.size() > 1 && lines[1].text.rfind("Casovy limit", 0) == 0) return false;
  const std::string word = lines[0].text.substr(0, lines[0].text.find_first_of(" \t"));
  // The second pair is looked at only after the first holds. "f5d6" and "f5d6x" pass by their two
  // plies, "f5" and "f5x" by their length, and "f5xx" does not pass.
  const bool one = IsTranscriptPair(word, 0), two = one && IsTranscriptPair(word, 2);
  return two || (one && word.size() <= 3);
}

// The plies of a transcript "f5d6...pa..." (either case) on line `number`.
bool ParseTranscript(const std::string& moves, int number, const std::string& where,
                     std::vector<RecordedPly>& plies, std::string& error) {
  // At most 128 plies, 256 characters. An odd length is refused here, so each substr below takes a
  // full pair.
  if (moves.size() % 2 != 0 || moves.size() > 2 * 128) {
    error = where + ": not a transcript (two characters a ply, 'pa' a pass): '" +
            Visible(moves, kMaxQuoted) + "'";
    return false;
  }
  for (size_t i = 0; i < moves.size(); i += 2) {
    Square square;
    const VertexKind kind = ParseVertex(moves.substr(i, 2), square);
    if (kind != VertexKind::kSquare && kind != VertexKind::kPass) {
      // Plies count from 1 in the message: the pair at offset 4 is ply 3. The plies before a bad
      // one have already been added to `plies`.
      error = where + ": ply " + std::to_string(i / 2 + 1) + " is no square or 'pa': '" +
              Visible(moves.substr(i, 2), kMaxQuoted) + "'";
      return false;
    }
    plies.push_back({square, 0, number});
  }
  return true;
}

std::string At(const std::string& file, int line) {
  return ShortenMiddle(file) + ":" + std::to_string(line);
}

// The game to take of `count`: `number`, or the only one.
bool ChooseGame(const std::string& file, int count, int number, int& index, std::string& error) {
  if (count == 0) {
    error = ShortenMiddle(file) + ": no game in the file";
    return false;
  }
  // Several games and no choice is an error rather than the first game taken silently. With three
  // games, number 2 gives index 1 and number 4 is refused below.
  if (number == 0 && count > 1) {
    error = ShortenMiddle(file) + ": " + std::to_string(count) +
            " games in the file; choose one with --game N";
    return false;
  }
  if (number > count) {
    error = ShortenMiddle(file) + ": no game " + std::to_string(number) + " (the file holds " +
            std::to_string(count) + ")";
    return false;
  }
  index = number == 0 ? 0 : number - 1;
  return true;
}

bool ReadTranscriptFile(const std::string& file, const std::vector<Line>& lines, int number,
                        MoveRecord& record, GameInfo& info, std::string& error) {
  info.format = "transcript";
  info.resultGiven = false;
  if (lines.size() > 1) {
    error = At(file, lines[1].number) + ": a transcript is one line; found a second: '" +
            Visible(lines[1].text, kMaxQuoted) + "'";
    return false;
  }
  // With a count of 1 and a number above it ChooseGame fails every time; the call is there for its
  // message, and the index it would set is not used.
  if (number > 1) return ChooseGame(file, 1, number, number, error);
  // The blanks go first, so "F5 D6 C3" is parsed as "F5D6C3".
  return ParseTranscript(WithoutBlanks(lines[0].text), lines[0].number, At(file, lines[0].number),
                         record.plies, error);
}

// "f5d6... 38-26", optionally " black forfeits" / " white forfeits".
bool ReadGamesFile(const std::string& file, const std::vector<Line>& lines, int number,
                   MoveRecord& record, GameInfo& info, std::string& error) {
  info.format = "games file";
  int index = 0;
  // Each non-empty line counts as a game, so `number` picks among those and not by the line's
  // number in the file.
  if (!ChooseGame(file, static_cast<int>(lines.size()), number, index, error)) return false;
  const Line& line = lines[index];
  const std::string where = At(file, line.number);
  ScoreLine score;
  if (!ParseScoreLine(line.text, score)) {
    error = where + ": not a game line 'TRANSCRIPT B-W': '" + Visible(line.text, kMaxQuoted) + "'";
    return false;
  }
  if (!ParseTranscript(score.transcript, line.number, where, record.plies, error)) return false;
  // A forfeit's score is not the board's.
  info.resultGiven = !score.forfeit;
  record.blackDiscs = score.blackDiscs;
  record.whiteDiscs = score.whiteDiscs;
  record.resultLineNumber = line.number;
  return true;
}

bool ReadGgfFile(const std::string& file, const std::string& text, int number, MoveRecord& record,
                 GameInfo& info, std::string& error) {
  info.format = "GGF";
  info.resultGiven = false;
  std::vector<std::string> games;
  std::string why;
  if (!SplitGgfGames(text, games, why)) {
    error = ShortenMiddle(file) + ": " + why;
    return false;
  }
  int index = 0;
  if (!ChooseGame(file, static_cast<int>(games.size()), number, index, error)) return false;
  // The game's line: where its "(;" stands in the file.
  size_t at = 0;
  // Each search starts behind the game found before it, so a game that stands in the file twice
  // gets the line of its own copy and not of the first.
  for (int i = 0; i <= index; ++i) at = text.find(games[i], i ? at + games[i - 1].size() : 0);
  int line = 1;
  for (size_t i = 0; i < at; ++i) line += text[i] == '\n';
  GgfGame game;
  if (!ParseGgfGame(games[index], game, why)) {
    error = At(file, line) + ": " + why;
    return false;
  }
  Board standard;
  Side standardSide;
  StandardPosition(standard, standardSide);
  // Only a start that differs from the standard one, in its discs or in the side to move, is
  // stored as a typed position.
  if (!(game.start == standard) || game.side != standardSide) {
    record.typedStart = true;
    // The two boards take their indices in opposite order: the disc at column 6, row 5 of the GGF
    // start goes to typedBoard.at(5, 6).
    for (int column = 1; column <= 8; ++column)
      for (int row = 1; row <= 8; ++row)
        record.typedBoard.at(row, column) = game.start.at(column, row);
  }
  record.firstSide = game.side;
  // GGF plies all carry the line where their game begins, not the line of the move itself.
  for (const GgfMove& m : game.moves) record.plies.push_back({m.square, 0, line});
  info.black = game.black;
  info.white = game.white;
  info.result = game.result;
  info.date = game.date;
  // A negative limit gives no clock text. The limit is divided by 60 for minutes: 900 becomes 15.
  if (game.timeLimit >= 0) info.clock = FormatReal(game.timeLimit / 60, 0, 2) + " minutes a side";
  info.givenPlies = game.givenPlies;
  return true;
}

bool ReadMoveRecordFile(const std::string& file, int number, MoveRecord& record, GameInfo& info,
                        std::string& error) {
  // A move record file holds one game, so a higher number is refused before the file is read.
  if (number > 1) return ChooseGame(file, 1, number, number, error);
  if (!ReadMoveRecord(file, record, error)) {
    // Of the reader's failures only this one is forgiven: the error is cleared and the game goes
    // on without a result. Any other keeps its message.
    if (!record.endedBeforeResult) return false;
    // A round ended before the game: the plies so far, no result to check.
    error.clear();
    info.resultGiven = false;
    info.noResultLine = true;
  }
  // The names split at the first " - ", three characters long; a later one stays in White's name.
  // A title without it leaves both names empty.
  const size_t dash = record.title.find(" - ");
  if (dash != std::string::npos) {
    info.black = record.title.substr(0, dash);
    info.white = record.title.substr(dash + 3);
  }
  return true;
}

}  // namespace

bool ReadGameFile(const std::string& file, int number, MoveRecord& record, GameInfo& info,
                  std::string& error) {
  // The format from the file's first lines; only a move record is read as
  // it goes (its reader finds an endless line at its own line).
  std::ifstream in(file, std::ios::binary);
  std::string text;
  char chunk[1 << 16];
  // The first 64 KiB are normally enough to tell the format, so a long file that is not ours is
  // not loaded whole just to be judged.
  in.read(chunk, sizeof chunk);
  text.append(chunk, static_cast<size_t>(in.gcount()));
  // Blanks only, as far as the file goes.
  auto blank = [](const std::string& t) {
    // True for an empty text too, which is how a file without a byte ends up as empty below.
    return std::all_of(t.begin(), t.end(),
                       [](char c) { return std::isspace(static_cast<unsigned char>(c)); });
  };
  // Leading blanks can fill the whole chunk; reading goes on until something else turns up, the
  // file ends or the size limit is passed.
  while (in && blank(text) && text.size() <= kMaxInputBytes) {
    in.read(chunk, sizeof chunk);
    text.append(chunk, static_cast<size_t>(in.gcount()));
  }
  if (!in && blank(text)) {
    error = ShortenMiddle(file) + ": the file is empty";
    return false;
  }
  // The chunk may stop in the middle of a line, and half a line could be misjudged, so only the
  // part up to the last line end counts. With no line end at all the whole text has to do.
  const size_t lastEnd = text.rfind('\n');
  const std::vector<Line> head =
      NonEmptyLines(lastEnd == std::string::npos ? text : text.substr(0, lastEnd + 1));
  const bool ours =
      (!head.empty() && head[0].text.rfind("(;", 0) == 0) || StartsLikeTranscript(head);
  if (!ours) {
    // The caller's record and info may hold an earlier game, so both are reset before any reader
    // fills them.
    record = MoveRecord{};
    info = GameInfo{};
    return ReadMoveRecordFile(file, number, record, info, error);
  }
  // These formats are parsed from memory, so the rest is read now. The loop stops once the limit
  // is passed, which keeps the text within one chunk of 64 MiB.
  while (in && text.size() <= kMaxInputBytes) {
    in.read(chunk, sizeof chunk);
    text.append(chunk, static_cast<size_t>(in.gcount()));
  }
  if (text.size() > kMaxInputBytes) {
    error = ShortenMiddle(file) + ": longer than any game file";
    return false;
  }
  record = MoveRecord{};
  record.fileName = file;
  info = GameInfo{};
  const std::vector<Line> lines = NonEmptyLines(text);
  bool read = false;
  if (!lines.empty() && lines[0].text.rfind("(;", 0) == 0) {
    read = ReadGgfFile(file, text, number, record, info, error);
  } else {
    // There is a first line here, as `head` had one and the text has only grown since. A single
    // word, or words that are all plies, is a transcript; "f5d6 38-26" has a word that is no ply
    // and goes to the games file reader.
    read =
        lines[0].text.find_first_of(" \t") == std::string::npos || SpacedTranscript(lines[0].text)
            ? ReadTranscriptFile(file, lines, number, record, info, error)
            : ReadGamesFile(file, lines, number, record, info, error);
  }
  if (read) {
    // With one name missing a "?" takes its place; with both missing the title is the format and
    // the file's name.
    record.title = info.black.empty() && info.white.empty()
                       ? info.format + " " + ShortenMiddle(file)
                       : (info.black.empty() ? "?" : info.black) + " - " +
                             (info.white.empty() ? "?" : info.white);
  }
  return read;
}

}  // namespace orv

/*
 * Turns a GgfGame into one line of GGF text and back. GgfRecord writes, blanking the characters in
 * names and notes that would end a value early. Reading starts with SplitGgfGames, which cuts the
 * text into whole games; ParseGgfGame then demands exactly one, walks its KEY[value] properties
 * and hands moves and clocks to their own parsers. Both find the end of a value with ValueEnd, so
 * they agree on brackets and escapes. Turn order is checked once the whole record is read.
 */
#include "records/ggf.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

#include "platform/format.h"
#include "records/record_text.h"

namespace orv {
namespace {

// The most of a value that a refusal quotes.
constexpr size_t kMaxQuoted = 80;

const char* SideWord(Side side) { return side == kBlack ? "black" : "white"; }

// GGF keeps ']' and '\' out of its values; control bytes (a NUL would cut
// the line) become blanks too.
std::string ValueText(const std::string& text) {
  // With no ']' or '\' left, ValueEnd closes the value at the bracket GgfRecord adds, and with no
  // line breaks the record stays on one line. Each such character becomes one blank: "a]b" gives
  // "a b".
  std::string out;
  for (char c : text)
    out += (c == ']' || c == '\\' || c == '[' || std::iscntrl(static_cast<unsigned char>(c))) ? ' '
                                                                                              : c;
  return out;
}

// The separator and v in two digits.
std::string TwoDigits(char separator, long long v) {
  std::string text(1, separator);
  if (v < 10) text += '0';
  return text + std::to_string(v);
}

// TI's form: "m:ss" or "h:mm:ss", hundredths of a second when there are any.
std::string ClockText(Seconds seconds) {
  // Rounding to hundredths comes first so that a carry reaches every field: 59.999 gives 6000
  // hundredths and "1:00", not "0:60". 3661.5 gives 366150, hence h 1, m 1, s 1 and "1:01:01.50".
  const long long hundredths = std::llround(seconds * 100);
  const long long s = hundredths / 100 % 60, m = hundredths / 6000 % 60, h = hundredths / 360000;
  std::string text = h > 0 ? std::to_string(h) + TwoDigits(':', m) : std::to_string(m);
  text += TwoDigits(':', s);
  if (hundredths % 100) text += TwoDigits('.', hundredths % 100);
  return text;
}

// A cell of BO: '*' (or X, B) black, 'O' (or W) white, '-' or '.' empty.
bool ParseCell(char c, Cell& cell) {
  switch (std::tolower(static_cast<unsigned char>(c))) {
    case '*':
    case 'x':
    case 'b': cell = kBlack; return true;
    case 'o':
    case 'w': cell = kWhite; return true;
    case '-':
    case '.': cell = kEmpty; return true;
    default: return false;
  }
}

// BO[8 CELLS SIDE]: the cells row by row from A1, in one word or split by
// blanks into any grouping (game servers write a row a word).
bool ParseBoard(const std::string& value, Board& board, Side& side) {
  std::vector<std::string> words;
  std::string word;
  for (size_t i = 0; i <= value.size(); ++i) {
    if (i == value.size() || std::isspace(static_cast<unsigned char>(value[i]))) {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += value[i];
    }
  }
  // The first word is the board size and the last the side to move; the words between are joined
  // into the cells. A row a word makes ten words, GgfRecord's own form three.
  if (words.size() < 3 || words[0] != "8" || words.back().size() != 1) return false;
  std::string cells;
  for (size_t k = 1; k + 1 < words.size(); ++k) cells += words[k];
  if (cells.size() != 64) return false;
  // Filled aside so that a bad cell leaves the caller's board as it was. Cell k = 10 is column 3,
  // row 2.
  Board b;
  for (int k = 0; k < 64; ++k)
    if (!ParseCell(cells[k], b.at(k % 8 + 1, k / 8 + 1))) return false;
  Cell mover = kEmpty;
  if (!ParseCell(words.back()[0], mover) || mover == kEmpty) return false;
  board = b;
  side = mover;
  return true;
}

// The end of the value that opens at text[open] ('['): the index of its ']',
// a '\' taking the character after it as it is; npos when it does not close
// before `end`.
size_t ValueEnd(const std::string& text, size_t open, size_t end) {
  for (size_t i = open + 1; i < end; ++i) {
    if (text[i] == '\\')
      ++i;
    else if (text[i] == ']')
      return i;
  }
  return std::string::npos;
}

// The value between text[open] and text[close], with the escapes undone.
std::string Unescaped(const std::string& text, size_t open, size_t close) {
  std::string value;
  // Relies on close coming from ValueEnd: there a '\' takes the next character with it, so the
  // last one before close is never a lone '\' and the extra step cannot pass close.
  for (size_t i = open + 1; i < close; ++i) {
    if (text[i] == '\\') ++i;
    value += text[i];
  }
  return value;
}

}  // namespace

std::string GgfDate(const CalendarDate& date) {
  return std::to_string(date.year) + TwoDigits('-', date.month) + TwoDigits('-', date.day);
}

std::string GgfResult(int blackScore) { return FormatSigned(blackScore, 0) + ".00"; }

std::string GgfMoveText(const GgfMove& move) {
  return std::string(move.side == kBlack ? "B[" : "W[") +
         (move.square == kNoMove ? "PA" : LowerSquareName(move.square)) + "]";
}

std::string GgfRecord(const GgfGame& game) {
  std::string text =
      "(;GM[Othello]PB[" + ValueText(game.black) + "]PW[" + ValueText(game.white) + "]";
  // Properties left out here read back as the defaults of GgfGame. A time limit of 0 counts as
  // given and is written; zero given plies are not.
  if (!game.result.empty()) text += "RE[" + ValueText(game.result) + "]";
  if (!game.date.empty()) text += "DT[" + ValueText(game.date) + "]";
  if (game.timeLimit >= 0) text += "TI[" + ClockText(game.timeLimit) + "]";
  if (game.givenPlies > 0) text += "GIVEN[" + std::to_string(game.givenPlies) + "]";
  if (!game.comment.empty()) text += "C[" + ValueText(game.comment) + "]";
  text += "TY[8]BO[8 ";
  for (int row = 1; row <= 8; ++row)
    for (int column = 1; column <= 8; ++column) {
      const Cell cell = game.start.at(column, row);
      text += cell == kBlack ? '*' : cell == kWhite ? 'O' : '-';
    }
  text += game.side == kBlack ? " *]" : " O]";
  for (const GgfMove& move : game.moves) {
    std::string m = GgfMoveText(move);
    // The move text ends in ']', so the time goes in just before it. The evaluation between the
    // two slashes stays empty, and ParseGgfMove finds the time as its third field.
    if (move.seconds >= 0) m.insert(m.size() - 1, "//" + FormatReal(move.seconds, 0, 2));
    text += m;
  }
  return text + ";)";
}

namespace {

// A move's time in seconds: false when the text is none or below zero; a
// time beyond the clock's range (up to the overflow of 1e400) is clamped.
bool ParseMoveTime(const std::string& text, Seconds& seconds) {
  if (text.empty()) return false;
  char* end = nullptr;
  // ParseNumber would refuse infinity; here 1e400 overflows to infinity and the minimum below
  // brings it to kMaxClockSeconds. NaN needs its own test because it is not below zero either.
  const double v = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size() || std::isnan(v) || v < 0) return false;
  seconds = std::min(v, kMaxClockSeconds);
  return true;
}

}  // namespace

bool ParseGgfMove(const std::string& text, Square& square, Seconds& seconds) {
  std::vector<std::string> fields(1);
  for (char c : text) {
    if (c == '/')
      fields.emplace_back();
    else
      fields.back() += c;
  }
  if (fields.size() > 3) return false;
  const VertexKind kind = ParseVertex(fields[0], square);
  if (kind != VertexKind::kSquare && kind != VertexKind::kPass) return false;
  // Set before the time is read, so a missing or unreadable one leaves "not given" and the move
  // still stands.
  seconds = -1;
  Seconds t = 0;
  if (fields.size() == 3 && ParseMoveTime(fields[2], t)) seconds = t;
  return true;
}

bool ParseGgfClock(const std::string& text, Seconds& seconds) {
  const std::string main = text.substr(0, text.find('/'));
  seconds = 0;
  std::string part;
  int parts = 0;
  for (size_t i = 0; i <= main.size(); ++i) {
    if (i == main.size() || main[i] == ':') {
      double v = 0;
      // ParseNumber refuses an empty part, so "5::30" and an empty clock fail here.
      if (!ParseNumber(part, v) || v < 0 || v > kMaxClockSeconds || ++parts > 3) return false;
      // Each part shifts the sum by sixty: "1:02:03" goes 1, 62, 3723. The sum is tested at every
      // step because parts within range can exceed it together: "27778:00:00" reaches 100000800
      // and is refused.
      seconds = seconds * 60 + v;
      if (seconds > kMaxClockSeconds) return false;
      part.clear();
    } else {
      part += main[i];
    }
  }
  return true;
}

bool SplitGgfGames(const std::string& text, std::vector<std::string>& games, std::string& why) {
  games.clear();
  size_t at = 0;
  while ((at = text.find("(;", at)) != std::string::npos) {
    size_t i = at + 2;
    for (; i < text.size(); ++i) {
      // Jumping to the closing bracket keeps a ";)" inside a value, such as a player's name, from
      // ending the game.
      if (text[i] == '[') {
        i = ValueEnd(text, i, text.size());
        if (i == std::string::npos) {
          why = "unclosed GGF property in game " + std::to_string(games.size() + 1);
          return false;
        }
      } else if (text.compare(i, 2, ";)") == 0) {
        break;
      }
    }
    if (i >= text.size()) {
      why = "no end ;) to game " + std::to_string(games.size() + 1);
      return false;
    }
    games.push_back(text.substr(at, i + 2 - at));
    at = i + 2;
  }
  return true;
}

// Gathers everything in a local game and copies it out at the end, so a refusal leaves the
// caller's game unchanged. Properties may come in any order, unknown keys are skipped once their
// brackets are found, and when a stored property other than a move is repeated, the last one
// counts.
bool ParseGgfGame(const std::string& text, GgfGame& game, std::string& why) {
  std::vector<std::string> games;
  if (!SplitGgfGames(text, games, why)) return false;
  if (games.size() != 1) {
    why = games.empty() ? "no GGF game (;...;)" : "more than one GGF game";
    return false;
  }
  const std::string& ggf = games[0];
  const size_t close = ggf.size() - 2;  // the final ";)"
  GgfGame g;
  StandardPosition(g.start, g.side);
  bool haveBoard = false;
  size_t i = 2;
  while (i < close) {
    if (std::isspace(static_cast<unsigned char>(ggf[i]))) {
      ++i;
      continue;
    }
    size_t keyEnd = i;
    while (keyEnd < close && std::isalpha(static_cast<unsigned char>(ggf[keyEnd]))) ++keyEnd;
    if (keyEnd == i || keyEnd >= close || ggf[keyEnd] != '[') {
      why = "malformed GGF near '" + Visible(ggf.substr(i, 10), kMaxQuoted) + "'";
      return false;
    }
    const size_t valueEnd = ValueEnd(ggf, keyEnd, close);
    if (valueEnd == std::string::npos) {
      why = "unclosed GGF property";
      return false;
    }
    const std::string key = ggf.substr(i, keyEnd - i);
    const std::string value = Unescaped(ggf, keyEnd, valueEnd);
    const std::string quoted = key + "[" + Visible(value, kMaxQuoted) + "]";
    i = valueEnd + 1;
    if (key == "GM") {
      if (Lower(value) != "othello") {
        why = "not an Othello game (" + quoted + ")";
        return false;
      }
    } else if (key == "TY") {
      if (value.empty() || value.find_first_not_of('8') != std::string::npos) {
        why = "only the 8 x 8 board (" + quoted + ")";
        return false;
      }
    } else if (key == "BO") {
      if (!ParseBoard(value, g.start, g.side)) {
        why = "bad " + quoted;
        return false;
      }
      haveBoard = true;
    } else if (key == "TI") {
      if (!ParseGgfClock(value, g.timeLimit)) {
        why = "bad " + quoted;
        return false;
      }
    } else if (key == "GIVEN") {
      long long plies = 0;
      if (!ParseWhole(value, 0, 60, plies)) {
        why = "bad " + quoted;
        return false;
      }
      g.givenPlies = static_cast<int>(plies);
    } else if (key == "DT") {
      g.date = value;
    } else if (key == "PB") {
      g.black = value;
    } else if (key == "PW") {
      g.white = value;
    } else if (key == "RE") {
      g.result = value;
    } else if (key == "C") {
      g.comment = value;
    } else if (key == "B" || key == "W") {
      GgfMove move{key == "B" ? kBlack : kWhite, kNoMove, -1};
      if (!ParseGgfMove(value, move.square, move.seconds)) {
        why = "bad move " + quoted;
        return false;
      }
      g.moves.push_back(move);
    }
  }
  // StandardPosition has already filled g.start, so only this flag tells whether the record gave a
  // board itself.
  if (!haveBoard) {
    why = "no BO[] start position";
    return false;
  }
  // Checked after the loop because BO, which sets the first side, may stand after moves. With
  // black to start, B[f5]B[d6] fails at the second move.
  Side turn = g.side;
  for (const GgfMove& move : g.moves) {
    if (move.side != turn) {
      why = GgfMoveText(move) + ": not " + SideWord(move.side) + "'s turn";
      return false;
    }
    turn = Opponent(turn);
  }
  game = g;
  return true;
}

}  // namespace orv

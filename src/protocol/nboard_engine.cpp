#include "protocol/nboard_engine.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "platform/format.h"
#include "protocol/protocol_text.h"

namespace orv {
namespace {

// A move's time in seconds: false when the text is none or below zero; a
// time beyond the clock's range (up to the overflow of 1e400) is clamped.
bool ParseTime(const std::string& text, Seconds& seconds) {
  if (text.empty()) return false;
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size() || std::isnan(v) || v < 0) return false;
  seconds = std::min(v, kMaxClockSeconds);
  return true;
}

// A move with its optional "/eval/time": the square and the time (< 0: none).
// The GUI reports moves that were played, so only the square can make the
// line unreadable: an evaluation that is no number is ignored, and a time
// that is none is taken as none or clamped to the clock's range.
bool ParseMoveText(const std::string& text, Square& square, Seconds& seconds) {
  std::vector<std::string> fields;
  std::string field;
  for (char c : text) {
    if (c == '/') {
      fields.push_back(field);
      field.clear();
    } else {
      field += c;
    }
  }
  fields.push_back(field);
  if (fields.size() > 3) return false;
  const VertexKind kind = ParseVertex(fields[0], square);
  if (kind != VertexKind::kSquare && kind != VertexKind::kPass) return false;
  seconds = -1;
  double value = 0;
  if (fields.size() == 3 && ParseTime(fields[2], value)) seconds = value;
  return true;
}

// GGF clock "[[h:]m:]s", possibly followed by "/..." extensions: seconds,
// at most kMaxClockSeconds.
bool ParseClock(const std::string& text, Seconds& seconds) {
  const std::string main = text.substr(0, text.find('/'));
  seconds = 0;
  std::string part;
  int parts = 0;
  for (size_t i = 0; i <= main.size(); ++i) {
    if (i == main.size() || main[i] == ':') {
      double v = 0;
      if (!ParseNumber(part, v) || v < 0 || v > kMaxClockSeconds || ++parts > 3) return false;
      seconds = seconds * 60 + v;
      if (seconds > kMaxClockSeconds) return false;
      part.clear();
    } else {
      part += main[i];
    }
  }
  return true;
}

// The most of a refused line that its refusal quotes.
constexpr size_t kMaxQuoted = 80;

// The engine's value for the NBoard lines, from the mover's view.
std::string Eval(double value) { return FormatReal(value, 0, 2); }

// The line as NBoard's PV field writes it: "E6F4C3", a pass as "PA".
std::string PvText(const MoveLine& line) {
  std::string text;
  for (const Square& m : line)
    for (char c : TranscriptSquare(m)) text += static_cast<char>(std::toupper(c));
  return text;
}

// A hint's line: "search PV EVAL 0 DEPTH".
std::string SearchLine(const MoveLine& pv, double value, int depth) {
  return "search " + PvText(pv) + " " + Eval(value) + " 0 " + std::to_string(depth) + "\n";
}

}  // namespace

bool LoadGgfGame(EngineSession& session, const std::string& ggf, std::string& why) {
  const size_t open = ggf.find("(;");
  const size_t close = ggf.rfind(";)");
  if (open == std::string::npos || close == std::string::npos || close < open + 2) {
    why = "no GGF game (;...;)";
    return false;
  }
  EngineSession s = session;
  Board board;
  Side side;
  StandardPosition(board, side);
  bool haveBoard = false;
  Seconds limit = -1;
  struct GgfMove {
    Side side;
    Square square;
    Seconds seconds;
  };
  std::vector<GgfMove> moves;
  size_t i = open + 2;
  while (i < close) {
    if (std::isspace(static_cast<unsigned char>(ggf[i]))) {
      ++i;
      continue;
    }
    size_t keyEnd = i;
    while (keyEnd < close && std::isalpha(static_cast<unsigned char>(ggf[keyEnd]))) ++keyEnd;
    if (keyEnd == i || keyEnd >= close || ggf[keyEnd] != '[') {
      why = "malformed GGF near '" + ggf.substr(i, 10) + "'";
      return false;
    }
    const size_t valueEnd = ggf.find(']', keyEnd);
    if (valueEnd == std::string::npos || valueEnd > close) {
      why = "unclosed GGF property";
      return false;
    }
    const std::string key = ggf.substr(i, keyEnd - i);
    const std::string value = ggf.substr(keyEnd + 1, valueEnd - keyEnd - 1);
    i = valueEnd + 1;
    if (key == "GM") {
      if (Lower(value) != "othello") {
        why = "not an Othello game (GM[" + value + "])";
        return false;
      }
    } else if (key == "TY") {
      if (value.empty() || value.find_first_not_of("8") != std::string::npos) {
        why = "only the 8 x 8 board (TY[" + value + "])";
        return false;
      }
    } else if (key == "BO") {
      std::istringstream in(value);
      std::string size, cells, mover;
      in >> size >> cells >> mover;
      std::string extra;
      if (size != "8" || cells.size() != 64 || mover.size() != 1 || (in >> extra)) {
        why = "bad BO[" + value + "]";
        return false;
      }
      for (int k = 0; k < 64; ++k) {
        const char c = cells[k];
        Cell cell = kEmpty;
        if (c == '*' || c == 'X' || c == 'x' || c == 'B' || c == 'b')
          cell = kBlack;
        else if (c == 'O' || c == 'o' || c == 'W' || c == 'w')
          cell = kWhite;
        else if (c != '-' && c != '.') {
          why = "bad BO[" + value + "]";
          return false;
        }
        board.at(k % 8 + 1, k / 8 + 1) = cell;
      }
      const char m = mover[0];
      if (m == '*' || m == 'X' || m == 'x' || m == 'B' || m == 'b')
        side = kBlack;
      else if (m == 'O' || m == 'o' || m == 'W' || m == 'w')
        side = kWhite;
      else {
        why = "bad BO[" + value + "]";
        return false;
      }
      haveBoard = true;
    } else if (key == "TI") {
      if (!ParseClock(value, limit)) {
        why = "bad TI[" + value + "]";
        return false;
      }
    } else if (key == "B" || key == "W") {
      GgfMove move{key == "B" ? kBlack : kWhite, kNoMove, -1};
      if (!ParseMoveText(value, move.square, move.seconds)) {
        why = "bad move " + key + "[" + value + "]";
        return false;
      }
      moves.push_back(move);
    }
  }
  if (!haveBoard) {
    why = "no BO[] start position";
    return false;
  }
  SetSessionPosition(s, board, side);
  if (limit > 0) s.timeLimit[kBlack] = s.timeLimit[kWhite] = limit;
  s.usedTime[kBlack] = s.usedTime[kWhite] = 0;
  for (const GgfMove& move : moves) {
    const std::string name = std::string(move.side == kBlack ? "B[" : "W[") +
                             (move.square == kNoMove ? "PA" : TranscriptSquare(move.square)) + "]";
    // GGF writes every pass as PA: a move is always the side's whose turn it is.
    if (move.side != s.side) {
      why = name + ": not " + (move.side == kBlack ? "black" : "white") + "'s turn";
      return false;
    }
    std::string refused;
    if (!PlaySessionMove(s, move.side, move.square, refused)) {
      why = name + ": " + refused;
      return false;
    }
    if (move.seconds > 0) s.usedTime[move.side] += move.seconds;
  }
  session = s;
  return true;
}

std::string AnswerNboard(NboardEngine& engine, const std::string& rawLine) {
  std::string line = rawLine;
  while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.pop_back();
  // A control byte (a NUL above all) makes the whole line a refusal, which
  // shows the line with its control bytes spelt out.
  for (char c : line)
    if (c != '\t' && std::iscntrl(static_cast<unsigned char>(c)))
      return "status refused '" + Visible(line, kMaxQuoted) + "': a control byte in the line\n";
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  if (words.empty()) return "";
  EngineSession& s = engine.session;
  const std::string& command = words[0];
  auto refuse = [&](const std::string& reason) {
    return "status refused " + command + ": " + reason + "\n";
  };

  if (command == "nboard") {
    long long version = 0;
    if (words.size() != 2 || !ParseWhole(words[1], 0, INT32_MAX, version))
      return refuse("nboard VERSION");
    if (version != 2) return refuse("protocol version 2 only");
    return "set myname " + s.engine->Name() + "\n";
  }
  if (command == "set") {
    if (words.size() < 2) return refuse("set what");
    if (words[1] == "depth") {
      long long v = 0;
      if (words.size() != 3 || !ParseWhole(words[2], 1, 60, v)) return refuse("set depth NUMBER");
      s.fixedDepth = static_cast<int>(v);
      return "";
    }
    if (words[1] == "contempt") {
      double v = 0;
      return words.size() == 3 && ParseNumber(words[2], v) ? "" : refuse("set contempt NUMBER");
    }
    if (words[1] == "game") {
      const size_t at = line.find("game") + 4;
      std::string why;
      engine.lastGoValid = false;
      engine.noGame = !LoadGgfGame(s, line.substr(at), why);
      if (engine.noGame) return refuse(why);
      return "";
    }
    return refuse("unknown setting");
  }
  const bool needsGame = command == "move" || command == "go" || command == "hint";
  if (needsGame && engine.noGame) return refuse("no game: the last set game was refused");
  if (command == "move") {
    Square square;
    Seconds seconds = -1;
    if (words.size() != 2 || !ParseMoveText(words[1], square, seconds))
      return refuse("move SQUARE[/EVAL[/TIME]]");
    std::string why;
    // A move of the opponent while the side to move has none: its pass was left out.
    const bool impliedPass = !(square == kNoMove) && !SideHasMove(s.board, s.side) &&
                             SideHasMove(s.board, Opponent(s.side));
    if (impliedPass) PlaySessionMove(s, s.side, kNoMove, why);
    const Side side = s.side;
    if (!PlaySessionMove(s, side, square, why)) {
      if (impliedPass) UndoSessionMove(s);
      return refuse(why);
    }
    if (seconds < 0 && engine.lastGoValid && square == engine.lastGoMove)
      seconds = engine.lastGoSeconds;
    if (seconds > 0) s.usedTime[side] += seconds;
    engine.lastGoValid = false;
    return "";
  }
  if (command == "go") {
    if (words.size() != 1) return refuse("go takes nothing");
    const EngineMove reply = RunEngineTurn(s, s.side, false);
    engine.lastGoMove = reply.move;
    engine.lastGoSeconds = reply.seconds;
    engine.lastGoValid = true;
    if (reply.move == kNoMove) return "=== " + TranscriptSquare(reply.move) + "\n";
    return SearchLine(reply.pv, reply.value, reply.depth) + "=== " + TranscriptSquare(reply.move) +
           '/' + Eval(reply.value) + '/' + FormatReal(reply.seconds, 0, 2) + "\n";
  }
  if (command == "hint") {
    long long count = 0;
    if (words.size() != 2 || !ParseWhole(words[1], 1, 64, count)) return refuse("hint NUMBER");
    std::string text = "status thinking\n";
    for (const EngineHint& h : SessionHints(s, static_cast<int>(count)))
      text += SearchLine(h.pv, h.value, h.depth);
    return text + "status\n";
  }
  if (command == "ping") {
    long long n = 0;
    if (words.size() != 2 || !ParseWhole(words[1], INT64_MIN, INT64_MAX, n))
      return refuse("ping NUMBER");
    return "pong " + words[1] + "\n";
  }
  if (command == "learn" || command == "analyze") return "";
  return refuse("unknown command");
}

int RunNboardEngine(NboardEngine& engine, std::FILE* in, std::FILE* out) {
  std::string line;
  while (ReadInputLine(in, line)) {
    const std::string answer = AnswerNboard(engine, line);
    if (answer.empty()) continue;
    if (!WriteOutput(out, answer)) return kOutputFailed;
  }
  return 0;
}

}  // namespace orv

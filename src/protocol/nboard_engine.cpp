#include "protocol/nboard_engine.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "platform/format.h"
#include "records/ggf.h"
#include "records/record_text.h"

namespace orv {
namespace {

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

// A hint's move of the opening book: "book PV EVAL GAMES DEPTH".
std::string BookLine(const MoveLine& pv, double value, int games, int depth) {
  return "book " + PvText(pv) + " " + Eval(value) + " " + std::to_string(games) + " " +
         std::to_string(depth) + "\n";
}

}  // namespace

bool LoadGgfGame(EngineSession& session, const std::string& ggf, std::string& why) {
  GgfGame game;
  if (!ParseGgfGame(ggf, game, why)) return false;
  EngineSession s = session;
  SetSessionPosition(s, game.start, game.side);
  if (game.timeLimit > 0) s.timeLimit[kBlack] = s.timeLimit[kWhite] = game.timeLimit;
  s.usedTime[kBlack] = s.usedTime[kWhite] = 0;
  s.playerName[kBlack] = game.black;
  s.playerName[kWhite] = game.white;
  for (const GgfMove& move : game.moves) {
    std::string refused;
    if (!PlaySessionMove(s, move.side, move.square, refused)) {
      why = GgfMoveText(move) + ": " + refused;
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
    if (words.size() != 2 || !ParseGgfMove(words[1], square, seconds))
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
    NoteEngineMove(engine.saver, s.side);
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
      text +=
          h.book ? BookLine(h.pv, h.value, h.games, h.depth) : SearchLine(h.pv, h.value, h.depth);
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
    KeepSessionGame(engine.saver, engine.session);
    if (answer.empty()) continue;
    if (!WriteOutput(out, answer)) return kOutputFailed;
  }
  KeepLastGame(engine.saver);
  return 0;
}

}  // namespace orv

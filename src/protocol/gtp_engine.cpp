/*
 * Answers GTP commands, one per input line, on behalf of a single game session. AnswerGtp cleans
 * and splits the line, takes off an optional numeric id and has Execute act on the session; the
 * resulting Reply becomes "=" or "?" with the id, the text and a closing blank line. RunGtpEngine
 * hands the game to the saver after each line, before the answer is written. The quit command only
 * sets a flag, so its own answer still goes out before the loop ends.
 */
#include "protocol/gtp_engine.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "records/record_text.h"

namespace orv {
namespace {

// What known_command and list_commands report. Execute compares names on its own, so a new command
// has to be added in both places.
const char* const kCommands[] = {
    "protocol_version", "name",        "version",       "known_command",
    "list_commands",    "quit",        "boardsize",     "clear_board",
    "set_game",         "list_games",  "komi",          "play",
    "genmove",          "undo",        "time_settings", "time_left",
    "showboard",        "final_score",
};

// `side` is written only on success, so a caller must check the result before reading it.
bool ParseColour(const std::string& text, Side& side) {
  const std::string c = Lower(text);
  if (c == "b" || c == "black")
    side = kBlack;
  else if (c == "w" || c == "white")
    side = kWhite;
  else
    return false;
  return true;
}

// The line as GTP reads it: control characters other than tabs and line ends
// dropped, tabs as blanks, a comment from '#' on cut.
std::string Clean(const std::string& line) {
  std::string out;
  // The cast keeps bytes above 127, which a signed char would hold as negative numbers and so drop
  // as control characters. A carriage return at the end of a line is dropped.
  for (char c : line) {
    if (c == '#') break;
    if (c == '\t')
      out += ' ';
    else if (static_cast<unsigned char>(c) >= 32 && c != 127)
      out += c;
  }
  return out;
}

std::string ShowBoard(const EngineSession& s) {
  std::string text = "\n   A B C D E F G H\n";
  for (int row = 1; row <= 8; ++row) {
    text += ' ';
    text += static_cast<char>('0' + row);
    for (int column = 1; column <= 8; ++column) {
      const Cell c = s.board.at(column, row);
      text += ' ';
      text += c == kBlack ? 'X' : c == kWhite ? 'O' : '.';
    }
    text += ' ';
    text += static_cast<char>('0' + row);
    text += '\n';
  }
  StabilityFeatures discs;
  CountDiscs(s.board, discs);
  text += "   A B C D E F G H\n";
  text += "X black " + std::to_string(discs.black.Discs) + ", O white " +
          std::to_string(discs.white.Discs) + "; ";
  text += GameOver(s.board) ? std::string("the game is over")
                            : std::string(s.side == kBlack ? "black" : "white") + " to move";
  return text;
}

// Moves the side at least has left to make, for sharing a byo-yomi period.
int MovesLeft(const Board& board) {
  // Half the empty squares, rounded up: 60 give 30 and 7 give 4. A full board still gives 1, so a
  // time multiplied by this never becomes zero through it.
  int empty = 0;
  for (Cell c : board.cells) empty += c == kEmpty;
  return std::max(1, (empty + 1) / 2);
}

struct Reply {
  bool ok = true;
  std::string text;
};
Reply Ok(std::string text = "") { return Reply{true, std::move(text)}; }
Reply Fail(std::string text) { return Reply{false, std::move(text)}; }

// Names are matched exactly, case included, and `args` leaves out the command itself. Failures
// come back as a Reply for AnswerGtp to format.
Reply Execute(GtpEngine& engine, const std::string& command, const std::vector<std::string>& args) {
  EngineSession& s = engine.session;
  // Each branch that reads `args` tests the count first, relying on || and && to stop before an
  // index past the end.
  auto arity = [&](size_t n) { return args.size() == n; };

  if (command == "protocol_version") return arity(0) ? Ok("2") : Fail("syntax error");
  if (command == "name") return arity(0) ? Ok(s.engine->Name()) : Fail("syntax error");
  if (command == "version") return arity(0) ? Ok(s.engine->Version()) : Fail("syntax error");
  if (command == "known_command") {
    if (!arity(1)) return Fail("syntax error");
    for (const char* c : kCommands)
      if (args[0] == c) return Ok("true");
    return Ok("false");
  }
  if (command == "list_commands") {
    if (!arity(0)) return Fail("syntax error");
    std::string text;
    for (const char* c : kCommands) text += std::string(text.empty() ? "" : "\n") + c;
    return Ok(text);
  }
  if (command == "quit") {
    if (!arity(0)) return Fail("syntax error");
    engine.quit = true;
    return Ok();
  }
  if (command == "boardsize") {
    long long size = 0;
    // Any whole number is a size; those other than 8 cannot be played.
    if (!arity(1) || !ParseWhole(args[0], INT64_MIN, INT64_MAX, size)) return Fail("syntax error");
    if (size != 8) return Fail("unacceptable size");
    // Accepting the size also starts a new game, just as clear_board does.
    NewSessionGame(s);
    return Ok();
  }
  if (command == "clear_board") {
    if (!arity(0)) return Fail("syntax error");
    NewSessionGame(s);
    return Ok();
  }
  if (command == "set_game") {
    if (!arity(1)) return Fail("syntax error");
    if (Lower(args[0]) != "othello") return Fail("unsupported game");
    return Ok();
  }
  if (command == "list_games") return arity(0) ? Ok("Othello") : Fail("syntax error");
  if (command == "komi") {
    // Read only to check the syntax; the value is dropped and plays no part in final_score.
    double komi = 0;
    return arity(1) && ParseNumber(args[0], komi) ? Ok() : Fail("syntax error");
  }
  if (command == "play") {
    Side side;
    Square move;
    if (!arity(2) || !ParseColour(args[0], side)) return Fail("syntax error");
    const VertexKind kind = ParseVertex(args[1], move);
    if (kind == VertexKind::kMalformed) return Fail("syntax error");
    if (kind == VertexKind::kOffBoard) return Fail("illegal move (off the board)");
    std::string why;
    if (!PlaySessionMove(s, side, move, why)) return Fail(why);
    return Ok();
  }
  if (command == "genmove") {
    Side side;
    if (!arity(1) || !ParseColour(args[0], side)) return Fail("syntax error");
    // The turn leaves the board as it was, so the move has to be played below to take effect.
    // Without a legal move the reply holds kNoMove, which PlaySessionMove then accepts as a pass.
    const EngineMove reply = RunEngineTurn(s, side, true);
    NoteEngineMove(engine.saver, side);
    std::string why;
    // The chooser hands back only legal squares; a refusal here would be our fault.
    if (!PlaySessionMove(s, side, reply.move, why)) return Fail("internal error: " + why);
    return Ok(GtpVertex(reply.move));
  }
  if (command == "undo") {
    if (!arity(0)) return Fail("syntax error");
    return UndoSessionMove(s) ? Ok() : Fail("cannot undo");
  }
  if (command == "time_settings") {
    long long mainTime = 0, byoTime = 0, stones = 0;
    const long long most = static_cast<long long>(kMaxClockSeconds);
    if (!arity(3) || !ParseWhole(args[0], 0, most, mainTime) ||
        !ParseWhole(args[1], 0, most, byoTime) || !ParseWhole(args[2], 0, most, stones))
      return Fail("syntax error");
    // No limit (a byo-yomi time without stones, or no time at all: 0 0 0)
    // gives the default game time, as when no time_settings comes.
    const bool noLimit = (byoTime > 0 && stones == 0) || (mainTime == 0 && byoTime == 0);
    // "0 0 0" and "0 30 0" both give the default 300 seconds, "600 0 0" gives 600, and "0 30 5"
    // leaves 0 here for the loop below to replace.
    const Seconds limit = noLimit ? kDefaultTimeLimit : static_cast<Seconds>(mainTime);
    engine.byoYomiTime = stones > 0 ? static_cast<Seconds>(byoTime) : 0;
    engine.byoYomiStones = static_cast<int>(stones);
    for (Side side : {kBlack, kWhite}) {
      // A limit of 0 gets this far only with both a byo-yomi time and stones, so the period stands
      // in and the limit stays above zero: "0 30 5" gives each side 30 seconds.
      s.timeLimit[side] = limit > 0 ? limit : engine.byoYomiTime;
      s.usedTime[side] = 0;
    }
    return Ok();
  }
  if (command == "time_left") {
    Side side;
    double left = 0;
    long long stones = 0;
    if (!arity(3) || !ParseColour(args[0], side) || !ParseNumber(args[1], left) ||
        !ParseWhole(args[2], 0, 100000000, stones))
      return Fail("syntax error");
    left = std::clamp(left, 0.0, kMaxClockSeconds);
    // Inside a byo-yomi period the time left belongs to the next `stones`
    // moves: the chooser sees it spread over the moves still to come.
    if (stones > 0) left = left * MovesLeft(s.board) / static_cast<double>(stones);
    // Stored as time used, so that the limit minus this gives `left` back: a limit of 300 with 180
    // left makes 120. It goes below zero when more time is reported than the limit.
    s.usedTime[side] = s.timeLimit[side] - left;
    return Ok();
  }
  if (command == "showboard") return arity(0) ? Ok(ShowBoard(s)) : Fail("syntax error");
  if (command == "final_score") {
    if (!arity(0)) return Fail("syntax error");
    if (!GameOver(s.board)) return Fail("cannot score: the game is not over");
    StabilityFeatures discs;
    CountDiscs(s.board, discs);
    const int score = FinalScore(discs.black.Discs, discs.white.Discs);
    if (score == 0) return Ok("0");
    // The sign turns into the winner's letter and only the size is printed, so -12 reads "W+12". A
    // draw has no letter and was answered above.
    return Ok((score > 0 ? "B+" : "W+") + std::to_string(std::abs(score)));
  }
  return Fail("unknown command");
}

}  // namespace

std::string AnswerGtp(GtpEngine& engine, const std::string& line) {
  std::istringstream words(Clean(line));
  std::vector<std::string> parts;
  for (std::string w; words >> w;) parts.push_back(w);
  // A blank line or one holding just a comment gets no answer at all; RunGtpEngine writes nothing
  // for an empty string.
  if (parts.empty()) return "";
  std::string id;
  size_t first = 0;
  // No command name starts with a digit, so a first word that does can only be an id.
  if (std::isdigit(static_cast<unsigned char>(parts[0][0]))) {
    long long number = 0;
    // A word such as "12ab" is no id, so the error goes back without one.
    if (!ParseWhole(parts[0], 0, INT32_MAX, number)) return "? syntax error\n\n";
    // Kept as text rather than rebuilt from `number`, so it is echoed just as it was typed.
    id = parts[0];
    first = 1;
    if (parts.size() == 1) return "?" + id + " syntax error\n\n";
  }
  // For "12 play b d3" `first` is 1 and the arguments start at index 2. The check above for a lone
  // id ensures that parts[first] exists.
  const std::vector<std::string> args(parts.begin() + static_cast<long>(first) + 1, parts.end());
  const Reply reply = Execute(engine, parts[first], args);
  std::string text = (reply.ok ? "=" : "?") + id;
  // Text that opens with a line end, as the board does, follows the "=" without a blank.
  if (!reply.text.empty()) text += (reply.text[0] == '\n' ? "" : " ") + reply.text;
  return text + "\n\n";
}

int RunGtpEngine(GtpEngine& engine, std::FILE* in, std::FILE* out) {
  std::string line;
  // The flag is tested before reading, so after quit the loop does not wait for another line.
  while (!engine.quit && ReadInputLine(in, line)) {
    const std::string answer = AnswerGtp(engine, line);
    KeepSessionGame(engine.saver, engine.session);
    if (answer.empty()) continue;
    if (!WriteOutput(out, answer)) return kOutputFailed;
  }
  KeepLastGame(engine.saver);
  return 0;
}

}  // namespace orv

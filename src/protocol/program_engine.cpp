#include "protocol/program_engine.h"

#include "choice/chooser.h"
#include "platform/format.h"
#include "platform/search_log.h"
#include "records/record_text.h"

namespace orv {

ProgramEngine::ProgramEngine(const Program& program, const std::string& logFile)
    : program_(program) {
  choice_.engineTurn = program.engineTurn;
  choice_.searchLog.fileName = logFile;
}

MoveLine ParseOrvexLine(const std::string& text) {
  MoveLine line;
  if (text.size() % 2 != 0) return {};
  for (size_t i = 0; i < text.size(); i += 2) {
    const char c = text[i], r = text[i + 1];
    if (c == '-' && r == '-') {
      line.push_back(kNoMove);
    } else if (c >= 'A' && c <= 'H' && r >= '1' && r <= '8') {
      line.push_back(Square{static_cast<uint8_t>(c - 'A' + 1), static_cast<uint8_t>(r - '0')});
    } else {
      return {};
    }
  }
  return line;
}

EngineMove ProgramEngine::Think(const TurnRequest& request) {
  EngineMove m;
  const Side side = request.side;
  MoveMap map;
  uint8_t count = 0;
  GenerateMoveMap(request.board, side, map, count);
  if (count == 0) return m;
  choice_.timeLimit = request.limits.gameTime[side];
  // Only the midgame search writes the line: what is left from an earlier
  // turn must not pass for this one's.
  choice_.bestLine.clear();
  Board board = request.board;
  const Square lastMove = request.moves.empty() ? kNoMove : request.moves.back();
  const Seconds start = ReadClock();
  ChooseMove(choice_, program_.kind, board, side, map, lastMove, request.limits.usedTime[side],
             m.move, m.value);
  m.seconds = ReadClock() - start;
  m.forced = count == 1;
  m.nodes = m.forced ? 0 : choice_.lastNodes;
  m.depth = m.forced ? 0 : TaggedDepth(m.value);
  m.pv = ParseOrvexLine(choice_.bestLine);
  if (m.pv.empty() || !(m.pv[0] == m.move)) m.pv = {m.move};
  SearchLog& log = choice_.searchLog;
  if (!log.fileName.empty()) {
    OpenSearchLog(log);
    LogText(log, "ply " + std::to_string(request.moves.size() + 1) + ": " + program_.name + " " +
                     (side == kBlack ? "black " : "white ") + TranscriptSquare(m.move) +
                     ", value " + FormatReal(m.value, 0, 6) + ", " +
                     (m.forced ? std::string("forced") : std::to_string(m.nodes) + " nodes") +
                     ", " + FormatReal(m.seconds, 0, 2) + " s");
    LogLineEnd(log);
    CloseSearchLog(log);
  }
  // Without a log file the lines are not kept.
  log.captured.clear();
  return m;
}

}  // namespace orv

#include "protocol/engine_session.h"

#include "choice/chooser.h"
#include "platform/format.h"
#include "platform/search_log.h"
#include "protocol/protocol_text.h"

namespace orv {

void StartSession(EngineSession& session, const Program& program, const std::string& logFile) {
  session.program = &program;
  session.choice = ChoiceState{};
  session.choice.engineTurn = program.engineTurn;
  session.choice.searchLog.fileName = logFile;
  NewSessionGame(session);
}

void NewSessionGame(EngineSession& session) {
  StandardPosition(session.board, session.side);
  session.lastMove = kNoMove;
  session.usedTime[kBlack] = session.usedTime[kWhite] = 0;
  session.history.clear();
}

void SetSessionPosition(EngineSession& session, const Board& board, Side side) {
  session.board = board;
  session.side = side;
  session.lastMove = kNoMove;
  session.history.clear();
}

bool SideHasMove(const Board& board, Side side) {
  MoveMap map;
  uint8_t count = 0;
  GenerateMoveMap(board, side, map, count);
  return count > 0;
}

bool GameOver(const Board& board) {
  return !SideHasMove(board, kBlack) && !SideHasMove(board, kWhite);
}

bool PlaySessionMove(EngineSession& session, Side side, Square move, std::string& why) {
  MoveMap map;
  uint8_t count = 0;
  GenerateMoveMap(session.board, side, map, count);
  Board after = session.board;
  if (move == kNoMove) {
    if (count > 0) {
      why = "illegal move (a move exists)";
      return false;
    }
  } else {
    if (session.board.at(move.column, move.row) != kEmpty) {
      why = "illegal move (occupied square)";
      return false;
    }
    uint8_t legal = 0;
    if (map.at(move.column, move.row) == 1)
      PlayMove(session.board, move.column, move.row, side, after, legal);
    if (!legal) {
      why = "illegal move";
      return false;
    }
  }
  session.history.push_back(SessionPly{session.board, session.side, session.lastMove});
  session.board = after;
  session.lastMove = move;
  session.side = Opponent(side);
  return true;
}

bool UndoSessionMove(EngineSession& session) {
  if (session.history.empty()) return false;
  const SessionPly& ply = session.history.back();
  session.board = ply.board;
  session.side = ply.side;
  session.lastMove = ply.lastMove;
  session.history.pop_back();
  return true;
}

EngineReply RunEngineTurn(EngineSession& session, Side side, bool charge) {
  EngineReply reply;
  MoveMap map;
  uint8_t count = 0;
  GenerateMoveMap(session.board, side, map, count);
  if (count == 0) return reply;
  ChoiceState& choice = session.choice;
  choice.timeLimit = session.timeLimit[side];
  Board board = session.board;
  const Seconds start = ReadClock();
  ChooseMove(choice, session.program->kind, board, side, map, session.lastMove,
             session.usedTime[side], reply.move, reply.value);
  reply.seconds = ReadClock() - start;
  reply.forced = count == 1;
  reply.nodes = reply.forced ? 0 : choice.lastNodes;
  if (charge) session.usedTime[side] += reply.seconds;
  SearchLog& log = choice.searchLog;
  if (!log.fileName.empty()) {
    OpenSearchLog(log);
    LogText(log,
            "ply " + std::to_string(session.history.size() + 1) + ": " + session.program->name +
                " " + (side == kBlack ? "black " : "white ") + TranscriptSquare(reply.move) +
                ", value " + FormatReal(reply.value, 0, 6) + ", " +
                (reply.forced ? std::string("forced") : std::to_string(reply.nodes) + " nodes") +
                ", " + FormatReal(reply.seconds, 0, 2) + " s");
    LogLineEnd(log);
    CloseSearchLog(log);
  }
  // Without a log file the lines are not kept.
  log.captured.clear();
  return reply;
}

}  // namespace orv

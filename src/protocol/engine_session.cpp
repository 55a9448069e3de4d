/*
 * Keeps one game's position, clocks and move history, and builds engine requests and game records
 * from them. Each accepted ply pushes a snapshot of the state before it, so taking a ply back is a
 * plain copy with no discs to flip again. Requests and records both start at the last ply played
 * out of turn, if any, so the moves in them strictly alternate between the sides. StartSession
 * must bind an engine before a turn or hints are asked for.
 */
#include "protocol/engine_session.h"

namespace orv {

void StartSession(EngineSession& session, Engine& engine) {
  session.engine = &engine;
  NewSessionGame(session);
}

// The time limits and the fixed depth are left alone, so settings made before a new game still
// hold in it.
void NewSessionGame(EngineSession& session) {
  StandardPosition(session.board, session.side);
  session.startBoard = session.board;
  session.startSide = session.side;
  session.lastMove = kNoMove;
  session.usedTime[kBlack] = session.usedTime[kWhite] = 0;
  session.history.clear();
  session.playerName[kBlack].clear();
  session.playerName[kWhite].clear();
}

void SetSessionPosition(EngineSession& session, const Board& board, Side side) {
  session.board = session.startBoard = board;
  session.side = session.startSide = side;
  session.lastMove = kNoMove;
  session.history.clear();
}

bool PlaySessionMove(EngineSession& session, Side side, Square move, std::string& why) {
  MoveMap map;
  uint8_t count = 0;
  GenerateMoveMap(session.board, side, map, count);
  // Starting from a copy means that a pass stores the same board again.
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
    // Stays 0 when the map does not mark the square, so that case and a refusal by PlayMove end in
    // the same error.
    uint8_t legal = 0;
    if (map.at(move.column, move.row) == 1)
      PlayMove(session.board, move.column, move.row, side, after, legal);
    if (!legal) {
      why = "illegal move";
      return false;
    }
  }
  // Must come before the assignments below: the entry holds the state from before the ply.
  session.history.push_back(SessionPly{session.board, session.side, session.lastMove, move, side});
  session.board = after;
  session.lastMove = move;
  session.side = Opponent(side);
  return true;
}

// The clocks are not turned back: time charged for the ply stays used.
bool UndoSessionMove(EngineSession& session) {
  if (session.history.empty()) return false;
  // A reference into the history, so the entry may be popped only after its fields are copied.
  const SessionPly& ply = session.history.back();
  session.board = ply.board;
  session.side = ply.side;
  session.lastMove = ply.lastMove;
  session.history.pop_back();
  return true;
}

namespace {

// Where the game as alternating plies starts: the history's last ply out of
// turn (its position, its mover to move), else the session's start.
size_t GameStart(const EngineSession& session, Board& board, Side& side) {
  board = session.startBoard;
  side = session.startSide;
  size_t start = 0;
  // Runs to the end because the last such ply counts. For black, black, white from a black start,
  // the second ply has mover black but side white, so the result is 1 with black to move.
  for (size_t i = 0; i < session.history.size(); ++i) {
    const SessionPly& ply = session.history[i];
    if (ply.mover == ply.side) continue;
    board = ply.board;
    side = ply.mover;
    start = i;
  }
  return start;
}

}  // namespace

TurnRequest SessionRequest(const EngineSession& session, Side side) {
  TurnRequest request;
  request.board = session.board;
  request.side = side;
  const size_t start = GameStart(session, request.startBoard, request.startSide);
  for (size_t i = start; i < session.history.size(); ++i)
    request.moves.push_back(session.history[i].move);
  for (Side s : {kBlack, kWhite}) {
    request.limits.gameTime[s] = session.timeLimit[s];
    request.limits.usedTime[s] = session.usedTime[s];
  }
  request.limits.fixedDepth = session.fixedDepth;
  return request;
}

EngineMove RunEngineTurn(EngineSession& session, Side side, bool charge) {
  // Without a move the engine is not asked and no time is charged.
  if (!SideHasMove(session.board, side)) return EngineMove{};
  session.engine->ClearStop();
  const EngineMove move = session.engine->Think(SessionRequest(session, side));
  if (charge) session.usedTime[side] += move.seconds;
  return move;
}

std::vector<EngineHint> SessionHints(EngineSession& session, int count) {
  if (!SideHasMove(session.board, session.side)) return {};
  session.engine->ClearStop();
  return session.engine->Hints(SessionRequest(session, session.side), count);
}

GgfGame SessionGgf(const EngineSession& session) {
  GgfGame game;
  game.black = session.playerName[kBlack];
  game.white = session.playerName[kWhite];
  const size_t start = GameStart(session, game.start, game.side);
  for (size_t i = start; i < session.history.size(); ++i) {
    const SessionPly& ply = session.history[i];
    // Tests the position before the ply, so the move that ends the game is still recorded.
    if (GameOver(ply.board)) break;
    game.moves.push_back({ply.mover, ply.move, -1});
  }
  game.timeLimit =
      session.timeLimit[kBlack] == session.timeLimit[kWhite] ? session.timeLimit[kBlack] : -1;
  return game;
}

void KeepSessionGame(GameSaver& saver, const EngineSession& session) {
  if (saver.file.empty()) return;
  KeepGame(saver, SessionGgf(session), GameOver(session.board));
}

}  // namespace orv

/*
 * Appends the games of a session to a file, one GGF record a line. GameSaver carries the state:
 * the latest game, whether it was already written, and the sides the engine moved for. KeepGame
 * passes each new position to TrackSessionGame, which writes a game when it is over or when
 * another replaces it; KeepLastGame writes one still unwritten. A failure is reported on stderr
 * once per saver.
 */
#include "records/saved_game.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "board/bitboard.h"
#include "platform/clock.h"
#include "platform/format.h"

namespace orv {
namespace {

bool Append(const std::string& file, const std::string& text, std::string& why) {
  errno = 0;
  std::FILE* f = std::fopen(file.c_str(), "ab");
  bool ok = f != nullptr && std::fwrite(text.data(), 1, text.size(), f) == text.size() &&
            std::fflush(f) == 0;
  // Taken before fclose, which may change errno. With no error number at all the message falls
  // back to EIO.
  const int error = errno;
  if (f != nullptr && std::fclose(f) != 0) ok = false;
  if (!ok) why = std::strerror(error != 0 ? error : errno != 0 ? errno : EIO);
  return ok;
}

bool SameMoves(const GgfMove& a, const GgfMove& b) {
  return a.side == b.side && a.square == b.square;
}

// `later` goes on from `earlier` (or takes moves of it back) between the
// same players: one game. A game back at its start is a new one: that is
// what a GUI's new game sends.
bool SameGame(const GgfGame& earlier, const GgfGame& later) {
  if (!(earlier.start == later.start) || earlier.side != later.side || later.moves.empty() ||
      earlier.black != later.black || earlier.white != later.white)
    return false;
  // Only the common plies are compared: f5 d6 c3 and f5 d6 are one game, f5 d6 and f5 f6 are two.
  const size_t n = std::min(earlier.moves.size(), later.moves.size());
  for (size_t i = 0; i < n; ++i)
    if (!SameMoves(earlier.moves[i], later.moves[i])) return false;
  return true;
}

bool Write(GameSaver& saver, std::string& why) {
  // Works on a copy because SameGame compares names: a name filled into saver.game would make the
  // next call see another game.
  GgfGame g = saver.game;
  // The names the GUI gave, else the engine's for the sides it moved for.
  for (Side s : {kBlack, kWhite}) {
    std::string& name = s == kBlack ? g.black : g.white;
    if (name.empty()) name = saver.engineSide[s] ? saver.engineName : "?";
  }
  g.date = GgfDate(TodayDate());
  Board board = g.start;
  for (const GgfMove& m : g.moves) {
    if (m.square == kNoMove) continue;
    uint8_t legal = 0;
    PlayMove(board, m.square.column, m.square.row, m.side, board, legal);
  }
  if (GameOver(board)) {
    const BitPosition p = ToBits(board, kBlack);
    g.result = GgfResult(FinalScoreOfDiscs(p.own, p.opp));
  }
  // Set before the append, so a write that fails is not tried again for the same moves.
  saver.saved = true;
  return Append(saver.file, GgfRecord(g) + "\n", why);
}

}  // namespace

// Appending nothing tests that the file opens for writing, and creates it when it is not there.
bool CanSaveGames(const std::string& file, std::string& why) { return Append(file, "", why); }

void NoteEngineMove(GameSaver& saver, Side side) { saver.engineSide[side] = true; }

bool TrackSessionGame(GameSaver& saver, const GgfGame& now, bool over, std::string& why) {
  if (saver.file.empty()) return true;
  bool ok = true;
  if (saver.haveGame && !SameGame(saver.game, now)) {
    if (!saver.saved) ok = Write(saver, why);
    saver.haveGame = false;
    saver.engineSide[kBlack] = saver.engineSide[kWhite] = false;
  }
  if (now.moves.empty()) return ok;
  // A changed length after a save, by a new move or one taken back, makes the game due again; it
  // is then appended as a further line.
  if (!saver.haveGame || now.moves.size() != saver.game.moves.size()) saver.saved = false;
  saver.game = now;
  saver.haveGame = true;
  if (!saver.saved && over && !Write(saver, why)) ok = false;
  return ok;
}

bool SaveLastGame(GameSaver& saver, std::string& why) {
  if (saver.file.empty() || !saver.haveGame || saver.saved) return true;
  return Write(saver, why);
}

namespace {

void SayFailure(GameSaver& saver, const std::string& why) {
  if (saver.failed) return;
  saver.failed = true;
  std::fprintf(stderr, "othello-tool: --save-game: cannot write %s: %s\n",
               ShortenMiddle(saver.file).c_str(), why.c_str());
}

}  // namespace

void KeepGame(GameSaver& saver, const GgfGame& now, bool over) {
  std::string why;
  if (!TrackSessionGame(saver, now, over, why)) SayFailure(saver, why);
}

void KeepLastGame(GameSaver& saver) {
  std::string why;
  if (!SaveLastGame(saver, why)) SayFailure(saver, why);
}

}  // namespace orv

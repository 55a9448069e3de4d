#pragma once
// The review of a tournament game: its move record replayed by the rules and
// every ply valued, the ending (at most `exactEmpties` empty squares) exactly
// by the analysis solver, before that by the analysis engine's search over
// the learned evaluation; all values in discs for the side that moved. Then
// per side the discs lost and the ply from which the result stood fixed.
// With an opening book, the midgame plies it knows take its values: a move
// from a position of the book to another is a book move, valued by the book
// alone; the move that leaves the book is judged against the book's best.

#include <string>
#include <vector>

#include "board/board.h"
#include "game/tournament_files.h"
#include "platform/clock.h"
#include "records/game_input.h"

namespace orv::learned {
struct LearnedEval;
}
namespace orv {
struct BookFile;
}

namespace orv::review {

// How the plies are searched: exactly from `exactEmpties` empty squares on,
// before that to `depth`, or for `seconds` a ply when that is above 0; the
// plies shared among `threads` threads (the results are those of one). With
// `detailedMistakes` above 0 every mistake of at least that many discs also
// gets its details (the lines and every legal move's value, see PlyReview).
// `book` (may be null: none) values the midgame plies it knows; it is read
// by ReviewGame alone (GameReview::limits keeps the pointer, never used after).
struct ReviewLimits {
  int exactEmpties = 20;
  int depth = 10;
  Seconds seconds = 0;
  int threads = 1;
  int detailedMistakes = 0;
  const BookFile* book = nullptr;
};

// A move and its value in discs for the side that plays it.
struct MoveDiscs {
  Square move;
  double value = 0;
  bool fromBook = false;  // the opening book's value
};

// What the review found for one ply.
struct PlyReview {
  int number = 0;            // 1, 2, ... in the line finally played
  Side side = kBlack;        // the side that moved (or passed)
  Square move;               // (0, 0) a pass
  double logged = 0;         // the value in the move record
  int empties = 0;           // empty squares before the ply
  bool exact = false;        // reviewed by the exact solver
  Square best;               // the analysis' best move
  double bestValue = 0;      // for the side that moved, in discs
  double playedValue = 0;    // of the move played, likewise
  int depth = 0;             // midgame: the depth both were searched to
  int lost = 0;              // discs the move played gave away (midgame: rounded)
  bool given = false;        // an opening ply given to both players, not chosen
  Board before;              // the position before the ply
  std::vector<Square> line;  // the best line, best move first (a pass is kNoMove)
  // Filled for the mistakes of ReviewLimits::detailedMistakes only, by the
  // same search as the ply (exact in the exact phase, else to the ply's
  // depth): the played move and the line it leads to, and every legal
  // move's value, best first; an exact ply's best line then goes on to the
  // end of the game.
  std::vector<Square> playedLine;
  std::vector<MoveDiscs> alternatives;
  // The opening book's part (midgame plies only). A book move goes from a
  // position of the book to another: both values are the book's, no search.
  // A ply that leaves the book (its position is in the book, the move's is
  // not) takes the book's best move and line; the played move's value is
  // the book's when the move is the position's leaf, else the search's.
  // A ply whose values are both the book's has depth 0.
  bool bookMove = false;
  bool leftBook = false;
  bool bestFromBook = false;    // best, bestValue and line
  bool playedFromBook = false;  // playedValue
  int bestDepth = 0;            // midgame: the depth behind bestValue
  int playedDepth = 0;          // and behind playedValue
};

struct GameReview {
  MoveRecord record;
  GameInfo info;
  ReviewLimits limits;
  int programSide = 0;  // 1 or 2 when the title names the program's side (ProgramSide), else 0
  std::vector<PlyReview> plies;
  Board finalBoard;
  int finalScore = 0;     // FinalScore for black at the end
  bool finished = false;  // the game is over on the final board (neither side can move)
  Side toMove = kBlack;   // the side to move after the last ply (an unfinished game goes on)
  int exactFrom = 0;      // first ply of the exact phase, 0 without one
  // The first ply from which the final result no longer changed; 0 unknown,
  // as for an unfinished game.
  int fixedFrom = 0;
};

const char* SideName(Side side);  // "black", "white"

// Replays the record by the rules; false with "FILE:LINE: what is wrong" when
// a ply is not legal ("ply N: E3 is not a legal move for white") or a result
// it states is not the game's. Only then, and only
// when the record holds, the plies are searched (progress on standard error
// when `progress`).
bool ReviewGame(const MoveRecord& record, const GameInfo& info, const ReviewLimits& limits,
                const learned::LearnedEval& eval, bool progress, GameReview& review,
                std::string& error);

// Whether a ply counts among the mistakes of at least `minLost` discs: a
// move chosen by a player (not given) that lost that many.
bool IsMistake(const PlyReview& ply, int minLost);

// The plies up to the last move: the two passes that end a finished game
// change nothing and are left out of the exports, the graph and the page
// (an unfinished game keeps all its plies: a pass there tells who moves).
int PlayedPlyCount(const GameReview& review);

// The value for black after each ply (point 0: the start), in discs.
std::vector<double> BlackValues(const GameReview& review);

// The program's side from a move record's title "black - white": the side
// whose name is one of `programNames` (and the other's not), else 0.
int ProgramSide(const std::string& title, const std::vector<std::string>& programNames);

// Where `side` left the book: its first ply that did (PlyReview::leftBook);
// 0 when it never did.
int LeftBookPly(const GameReview& review, Side side);
// The last book move of `side`; 0 when it played none.
int LastBookMove(const GameReview& review, Side side);
// The book's part in the game, one line: "book moves: plies 1-8; black left
// the book at ply 9 (C3); white played from it to ply 8" (a side that
// neither left it nor played from it left out; "book moves: none" when the
// first ply left it). Empty when no ply was in the book.
std::string BookSummary(const GameReview& review);

}  // namespace orv::review

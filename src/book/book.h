#pragma once
// The opening book: positions valued by deep searches of the analysis
// engine, each with its best move outside the book (its leaf), the values
// carried back through the book by negamax. The engine asks it first, the
// review and the GUIs show what it knows. Its file is records/book_file.h.
//
// A position is kept for the side to move in canonical form, and a book
// never holds a position whose side to move must pass: the step after a move
// (PlayBookStep) gives the turn back to the mover when the opponent has no
// move. Values are in 1/learned::kEvalScale of a disc for the side to move.

#include <cstdint>
#include <string>
#include <vector>

#include "board/bitboard.h"
#include "records/book_file.h"

namespace orv::book {

using Book = BookFile;

// The position after `square` (a legal move of own) as the book keeps it:
// the opponent to move, or the mover again when the opponent must pass and
// the mover can go on. A finished game is kept with the opponent to move.
struct BookStep {
  Bits own = 0, opp = 0;
  bool sameSide = false;  // the mover moves again: its value is not negated
};
BookStep PlayBookStep(Bits own, Bits opp, int square);

// The entry of the position (in any of its eight images); null when the book lacks it.
const BookEntry* FindBookEntry(const Book& book, Bits own, Bits opp);
BookEntry* FindBookEntry(Book& book, Bits own, Bits opp);

// The ply of a position of the book: its discs beyond the four of the start.
inline int BookPly(Bits own, Bits opp) { return PopCount(own | opp) - 4; }

// A move the book knows, for the side to move of the position asked.
struct BookChoice {
  int square = kNoSquare;
  int value = 0;
  int depth = 0;        // of the search behind the value
  bool inBook = false;  // its position is in the book (else it is the leaf)
  int games = 0;        // games of `book learn` that reached its position
};
// Every legal move whose position is in the book, and the leaf when its own
// position is not (at every move that leads to an image of the leaf's
// position); best first (equal values in scan order). Empty when the
// position is not in the book.
std::vector<BookChoice> BookChoices(const Book& book, Bits own, Bits opp);

// The move to play from the book: the best of BookChoices, or with
// `randomness` (in 1/kEvalScale of a disc) one of those within it of the
// best, drawn by `seed` and the position alone (the same draw for the same
// seed and position). kNoSquare when the book lacks the position.
int PickBookMove(const Book& book, Bits own, Bits opp, int randomness, uint64_t seed);

// The book's line of best play from the position: the best choice at each
// step while it is in the book, ending with the leaf move where the book
// ends (passes as kNoSquare). Empty when the book lacks the position.
std::vector<int> BookLine(const Book& book, Bits own, Bits opp);

// True when the entry's leaf move leads to a position the book now holds,
// so its best move outside the book must be searched again.
bool LeafIsStale(const Book& book, const BookEntry& entry);
// The legal moves of the entry whose positions are in the book.
Bits BookMovesOf(const Book& book, const BookEntry& entry);

// Sorts the entries (and refuses repeats: false), then carries the values
// back from the last plies to the first: a position's value is the best of
// its book moves' values and its leaf's (a leaf whose position is now in the
// book counts as that position); a position with every move in the book
// loses its leaf.
bool NegamaxBook(Book& book, std::string& error);

// The counts by ply and by depth, as `book stats` prints them.
std::string BookStats(const Book& book);

}  // namespace orv::book

#pragma once
// The opening book's file: one entry per position, unique under the board's
// symmetries (each stored in its canonical form), sorted by position.
//
// Layout, little-endian:
//   "ORVBOOK\n"                 8 bytes: the format
//   version                     uint32 (kBookVersion)
//   entry size                  uint32 (kBookEntryBytes)
//   entries                     uint64
//   weights text length         uint32, then that many bytes: what valued the book
//   entries                     kBookEntryBytes each (see BookEntry)
//   checksum                    uint64 FNV-1a of every byte before it
//
// A file that is cut short, too long, of another format or version, or whose
// checksum or entries do not hold is refused with one line saying what.

#include <cstdint>
#include <string>
#include <vector>

#include "board/bitboard.h"

namespace orv {

constexpr char kBookMagic[9] = "ORVBOOK\n";
constexpr uint32_t kBookVersion = 1;
constexpr uint32_t kBookEntryBytes = 27;
// An entry's leaf move when every legal move is in the book (or the game is over).
constexpr uint8_t kNoLeaf = 0xFF;
// Every value lies within the final scores: 64 discs in 1/128 of a disc
// (the learned evaluation's units; the book's code checks they agree).
constexpr int kBookValueLimit = 64 * 128;
// The longest text of what valued the book.
constexpr uint32_t kMaxBookWeightsText = 1024;

// One position of the book, for the side to move (own) in canonical form.
// Values are in 1/learned::kEvalScale of a disc for the side to move; a
// depth of at least the empty squares is an exact value.
struct BookEntry {
  Bits own = 0, opp = 0;
  int16_t value = 0;           // over the book's moves and the leaf (the negamax)
  int16_t searchValue = 0;     // the position's own search
  uint8_t depth = 0;           // of that search
  uint8_t leafMove = kNoLeaf;  // the best move whose position is not in the book (a board offset)
  int16_t leafValue = 0;       // its value
  uint8_t leafDepth = 0;       // of the search that found it
  uint16_t games = 0;          // games of `book learn` that reached the position (at most 65535)
};

struct BookFile {
  std::string weights;             // what valued the book: the weights file's name and checksum
  std::vector<BookEntry> entries;  // sorted by (own, opp), each unique
};

// The order of the entries: by own discs, then the opponent's.
inline bool EntryBefore(const BookEntry& a, const BookEntry& b) {
  return a.own != b.own ? a.own < b.own : a.opp < b.opp;
}

// Reads `path` into `book`; false with `error` ("PATH: what is wrong") and
// `book` untouched when it is missing or no sound book.
bool ReadBookFile(const std::string& path, BookFile& book, std::string& error);
// The file's bytes as ReadBookFile reads them (`name` for the error).
bool ParseBookFile(const std::string& bytes, const std::string& name, BookFile& book,
                   std::string& error);
// The bytes of the file.
std::string BookFileBytes(const BookFile& book);
// Writes the file whole (a temporary beside it, then renamed over it), so a
// stopped write leaves the old file; false with `error`.
bool WriteBookFile(const std::string& path, const BookFile& book, std::string& error);

}  // namespace orv

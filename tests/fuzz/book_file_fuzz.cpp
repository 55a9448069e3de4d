// ParseBookFile (what ReadBookFile reads) on any bytes: a refusal is one
// line naming the file and leaves the book as it was; a book it accepts is
// written back to the very same bytes, holds only sound entries, and the
// book's lookup, choices, line, negamax and plan hold on it.
//
// The checksum and the entry count stand in mutation's way, so the first
// byte chooses: bit 1 sets the count to the entries the bytes after the
// header hold, bit 0 makes the checksum right again; the rest is the file.

#include <cstring>

#include "book/book.h"
#include "book/book_build.h"
#include "fuzz_common.h"
#include "platform/checksum.h"
#include "records/book_file.h"

namespace {

using namespace orv;

constexpr size_t kHeader = 8 + 4 + 4 + 8 + 4;
const char* const kName = "fuzz/input.book";

void PutAt(std::string& bytes, size_t at, uint64_t v, int n) {
  for (int i = 0; i < n; ++i) bytes[at + i] = static_cast<char>(v >> (8 * i));
}

uint64_t GetAt(const std::string& bytes, size_t at, int n) {
  uint64_t v = 0;
  for (int i = 0; i < n; ++i) v |= uint64_t{static_cast<unsigned char>(bytes[at + i])} << (8 * i);
  return v;
}

bool Sound(const BookEntry& e) {
  const BitPosition c = CanonicalPosition(e.own, e.opp);
  auto inRange = [](int v) { return v >= -kBookValueLimit && v <= kBookValueLimit; };
  return !(e.own & e.opp) && c.own == e.own && c.opp == e.opp && inRange(e.value) &&
         inRange(e.searchValue) && inRange(e.leafValue) && e.depth <= 64 && e.leafDepth <= 64 &&
         (e.leafMove == kNoLeaf ||
          (e.leafMove < 64 && (LegalMoves(e.own, e.opp) >> e.leafMove & 1)));
}

// What the book's code must do on any sound book.
void CheckBook(const BookFile& accepted) {
  for (size_t i = 0; i < accepted.entries.size(); ++i) {
    const BookEntry& e = accepted.entries[i];
    fuzz::Check(Sound(e), "an accepted entry is sound");
    fuzz::Check(i == 0 || EntryBefore(accepted.entries[i - 1], e),
                "entries are in order, once each");
    for (int s = 0; s < 8; ++s)
      fuzz::Check(
          book::FindBookEntry(accepted, SymmetricImage(s, e.own), SymmetricImage(s, e.opp)) == &e,
          "every image finds its entry");
    // The leaf may stand at several moves, each leading to an image of its
    // one position.
    int leaves = 0;
    BitPosition leaf{};
    const Bits legal = LegalMoves(e.own, e.opp);
    for (const book::BookChoice& c : book::BookChoices(accepted, e.own, e.opp)) {
      fuzz::Check(c.square >= 0 && c.square < 64 && (legal >> c.square & 1), "a choice is legal");
      const book::BookStep step = book::PlayBookStep(e.own, e.opp, c.square);
      fuzz::Check(c.inBook == (book::FindBookEntry(accepted, step.own, step.opp) != nullptr),
                  "a choice is in the book or the leaf");
      if (c.inBook) continue;
      const BitPosition here = CanonicalPosition(step.own, step.opp);
      if (leaves++ == 0) leaf = here;
      fuzz::Check(here.own == leaf.own && here.opp == leaf.opp, "one leaf position at most");
    }
  }
  const BitPosition start{SquareBit(Offset(5, 4)) | SquareBit(Offset(4, 5)),
                          SquareBit(Offset(4, 4)) | SquareBit(Offset(5, 5))};
  Bits own = start.own, opp = start.opp;
  const std::vector<int> line = book::BookLine(accepted, own, opp);
  fuzz::Check(line.size() <= 120, "a line is at most a game long");
  for (int square : line) {
    if (square == kNoSquare) continue;
    fuzz::Check(square >= 0 && square < 64 && (LegalMoves(own, opp) >> square & 1),
                "a line's move is legal");
    const book::BookStep step = book::PlayBookStep(own, opp, square);
    own = step.own;
    opp = step.opp;
  }

  BookFile carried = accepted;
  std::string error;
  fuzz::Check(book::NegamaxBook(carried, error), "negamax takes a sound book", error);
  for (size_t i = 0; i < carried.entries.size(); ++i)
    fuzz::Check(Sound(carried.entries[i]) && carried.entries[i].own == accepted.entries[i].own &&
                    carried.entries[i].opp == accepted.entries[i].opp,
                "negamax keeps the entries sound and in place");
  const book::ExpandLimits open{2 * kBookValueLimit, 100 * kBookValueLimit, 60, 64};
  for (const book::BookJob& j : book::PlanBookRound(carried, open)) {
    const BitPosition c = CanonicalPosition(j.own, j.opp);
    fuzz::Check(c.own == j.own && c.opp == j.opp && !(j.own & j.opp),
                "a job's position is canonical");
    const bool held = book::FindBookEntry(carried, j.own, j.opp) != nullptr;
    fuzz::Check(held != j.fresh, "a new position is not in the book, a leaf's is");
    const Bits legal = LegalMoves(j.own, j.opp);
    fuzz::Check(j.fresh || (!(j.excluded & ~legal) && (legal & ~j.excluded)),
                "a leaf's search leaves out some of the legal moves, never all");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  if ((data[0] & 2) && bytes.size() >= kHeader + 8) {
    const uint64_t text = GetAt(bytes, 24, 4);
    if (text <= bytes.size() - kHeader - 8)
      PutAt(bytes, 16, (bytes.size() - kHeader - 8 - text) / kBookEntryBytes, 8);
  }
  if ((data[0] & 1) && bytes.size() >= 8) {
    const uint64_t sum =
        Fnv1a64(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size() - 8);
    PutAt(bytes, bytes.size() - 8, sum, 8);
  }
  BookFile book;
  book.weights = "untouched";
  book.entries.resize(1);
  std::string error;
  if (!ParseBookFile(bytes, kName, book, error)) {
    const std::string head = std::string(kName) + ": ";
    fuzz::Check(error.compare(0, head.size(), head) == 0 && error.size() > head.size(),
                "a refusal names the file and what is wrong", fuzz::Shown(error));
    fuzz::Check(error.find('\n') == std::string::npos, "a refusal is one line");
    fuzz::Check(book.weights == "untouched" && book.entries.size() == 1,
                "a refusal leaves the book as it was");
    return 0;
  }
  fuzz::Check(BookFileBytes(book) == bytes, "an accepted file is the bytes its book writes");
  fuzz::Check(book.weights.size() <= kMaxBookWeightsText, "the weights text is within its limit");
  CheckBook(book);
  return 0;
}

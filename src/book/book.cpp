/*
 * Finds positions in the sorted entry list, ranks the moves known for them and carries values back
 * through the entries. A lookup canonicalises the position and then searches by halves, so it
 * needs the entries in EntryBefore order; NegamaxBook restores that order before its own lookups.
 * BookChoices does the ranking on which PickBookMove and BookLine rest. Squares belong to the
 * board passed in, except leafMove, which belongs to the stored canonical image.
 */
#include "book/book.h"

#include <algorithm>
#include <map>
#include <numeric>

#include "learned/learned_eval.h"

namespace orv::book {
namespace {

static_assert(kBookValueLimit == learned::kEvalLimit, "the book keeps the evaluation's units");

// The longest line through the book: a move for each empty square and a pass before each.
constexpr size_t kMaxBookLine = 120;

// Adding a constant, xoring with a right shift and multiplying by an odd constant can each be
// undone modulo 2^64, so different inputs give different outputs. The overflow is intended.
uint64_t Mix(uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

// The value of a step's position for the mover.
int StepValue(const BookStep& step, const BookEntry& child) {
  // child.value is from the view of the side to move there: 30 for the opponent is -30 for the
  // mover, but stays 30 when the opponent had to pass.
  return step.sameSide ? child.value : -child.value;
}

}  // namespace

BookStep PlayBookStep(Bits own, Bits opp, int square) {
  const BitPosition next = AfterMove(own, opp, square);
  // Both tests are needed: when neither side can move, the second one fails and the finished game
  // keeps the opponent to move.
  if (!LegalMoves(next.own, next.opp) && LegalMoves(next.opp, next.own))
    return BookStep{next.opp, next.own, true};
  return BookStep{next.own, next.opp, false};
}

const BookEntry* FindBookEntry(const Book& book, Bits own, Bits opp) {
  const BitPosition c = CanonicalPosition(own, opp);
  BookEntry key;
  key.own = c.own;
  key.opp = c.opp;
  const auto it = std::lower_bound(book.entries.begin(), book.entries.end(), key, EntryBefore);
  // lower_bound gives the first entry not before the key, which may be the end or another
  // position, so both boards are compared.
  if (it == book.entries.end() || it->own != c.own || it->opp != c.opp) return nullptr;
  return &*it;
}

BookEntry* FindBookEntry(Book& book, Bits own, Bits opp) {
  // The cast takes off just the const added on this line. Callers must leave own and opp alone,
  // since the sort order rests on them.
  return const_cast<BookEntry*>(FindBookEntry(static_cast<const Book&>(book), own, opp));
}

Bits BookMovesOf(const Book& book, const BookEntry& entry) {
  Bits inBook = 0;
  for (Bits legal = LegalMoves(entry.own, entry.opp); legal; legal &= legal - 1) {
    const int square = LowestSquare(legal);
    const BookStep step = PlayBookStep(entry.own, entry.opp, square);
    if (FindBookEntry(book, step.own, step.opp)) inBook |= SquareBit(square);
  }
  return inBook;
}

bool LeafIsStale(const Book& book, const BookEntry& entry) {
  // kNoLeaf is no square, so it must be ruled out before PlayBookStep.
  if (entry.leafMove == kNoLeaf) return false;
  const BookStep step = PlayBookStep(entry.own, entry.opp, entry.leafMove);
  return FindBookEntry(book, step.own, step.opp) != nullptr;
}

std::vector<BookChoice> BookChoices(const Book& book, Bits own, Bits opp) {
  std::vector<BookChoice> choices;
  const BookEntry* entry = FindBookEntry(book, own, opp);
  if (!entry) return choices;
  // The leaf is kept in the canonical image: its moves here are those whose
  // positions are the leaf's up to the symmetries (more than one where the
  // position is symmetric), each listed with the leaf's value.
  BitPosition leafChild{};
  const bool hasLeaf = entry->leafMove != kNoLeaf;
  if (hasLeaf) {
    const BookStep s = PlayBookStep(entry->own, entry->opp, entry->leafMove);
    leafChild = CanonicalPosition(s.own, s.opp);
  }
  for (Bits legal = LegalMoves(own, opp); legal; legal &= legal - 1) {
    const int square = LowestSquare(legal);
    const BookStep step = PlayBookStep(own, opp, square);
    // A child in the book goes first: if the leaf's position has since been added, its entry's
    // value is listed and the older leafValue is not.
    if (const BookEntry* child = FindBookEntry(book, step.own, step.opp)) {
      choices.push_back(
          BookChoice{square, StepValue(step, *child), child->depth, true, child->games});
      continue;
    }
    if (!hasLeaf) continue;
    const BitPosition c = CanonicalPosition(step.own, step.opp);
    if (c.own == leafChild.own && c.opp == leafChild.opp)
      choices.push_back(BookChoice{square, entry->leafValue, entry->leafDepth, false, 0});
  }
  // The stable sort keeps equal values in ascending square order, so the first choice is
  // reproducible.
  std::stable_sort(choices.begin(), choices.end(),
                   [](const BookChoice& a, const BookChoice& b) { return a.value > b.value; });
  return choices;
}

int PickBookMove(const Book& book, Bits own, Bits opp, int randomness, uint64_t seed) {
  const std::vector<BookChoice> choices = BookChoices(book, own, opp);
  if (choices.empty()) return kNoSquare;
  size_t within = 1;
  // The list is sorted, so the moves near the best form a prefix: values 50, 44, 40, 39 with
  // randomness 10 give within = 3.
  while (within < choices.size() && choices[within].value >= choices[0].value - randomness)
    ++within;
  if (randomness <= 0 || within == 1) return choices[0].square;
  const BitPosition c = CanonicalPosition(own, opp);
  // Hashing the canonical boards gives all images of a position the same index. Without the + 1,
  // swapping own and opp would leave the hash unchanged.
  return choices[Mix(seed ^ Mix(c.own) ^ Mix(c.opp + 1)) % within].square;
}

std::vector<int> BookLine(const Book& book, Bits own, Bits opp) {
  std::vector<int> line;
  while (line.size() < kMaxBookLine) {
    const std::vector<BookChoice> choices = BookChoices(book, own, opp);
    if (choices.empty()) break;
    const BookChoice& best = choices[0];
    line.push_back(best.square);
    // A leaf's position has no entry, so the line cannot be followed past it.
    if (!best.inBook) break;
    const BookStep step = PlayBookStep(own, opp, best.square);
    if (step.sameSide) line.push_back(kNoSquare);
    own = step.own;
    opp = step.opp;
  }
  return line;
}

bool NegamaxBook(Book& book, std::string& error) {
  std::sort(book.entries.begin(), book.entries.end(), EntryBefore);
  for (size_t i = 1; i < book.entries.size(); ++i)
    if (!EntryBefore(book.entries[i - 1], book.entries[i])) {
      error = "the book holds a position twice";
      return false;
    }
  // A move adds one disc, so every child has one disc more than its parent:
  // the positions of the most discs first give each parent its children's
  // final values.
  std::vector<size_t> order(book.entries.size());
  std::iota(order.begin(), order.end(), size_t{0});
  // Indices are sorted instead of the entries, because the lookups in the loop below need the
  // entries to stay in EntryBefore order.
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    return PopCount(book.entries[a].own | book.entries[a].opp) >
           PopCount(book.entries[b].own | book.entries[b].opp);
  });
  for (size_t i : order) {
    BookEntry& e = book.entries[i];
    // One below the lowest value allowed, so it marks that no child or leaf has given a value yet.
    int best = -kBookValueLimit - 1;
    bool leafOutside = e.leafMove != kNoLeaf;
    bool everyMove = true;
    const Bits legal = LegalMoves(e.own, e.opp);
    for (Bits m = legal; m; m &= m - 1) {
      const int square = LowestSquare(m);
      const BookStep step = PlayBookStep(e.own, e.opp, square);
      const BookEntry* child = FindBookEntry(book, step.own, step.opp);
      if (!child) {
        everyMove = false;
        continue;
      }
      best = std::max(best, StepValue(step, *child));
      if (square == e.leafMove) leafOutside = false;
    }
    // The test of legal keeps a finished game, which has no moves, from counting as one with every
    // move in the book.
    if (legal && everyMove) e.leafMove = kNoLeaf;
    if (leafOutside && e.leafMove != kNoLeaf) best = std::max(best, static_cast<int>(e.leafValue));
    // With neither a book child nor a leaf, as in a finished game, the position keeps the value of
    // its own search.
    e.value = static_cast<int16_t>(best < -kBookValueLimit ? e.searchValue : best);
  }
  return true;
}

std::string BookStats(const Book& book) {
  std::map<int, size_t> byPly, byDepth;
  size_t exact = 0, learned = 0, leaves = 0;
  for (const BookEntry& e : book.entries) {
    ++byPly[BookPly(e.own, e.opp)];
    // 64 minus the discs is the empty squares: with 50 discs, a depth of 14 or more counts as
    // exact and stays out of the depth table.
    const bool isExact = e.depth >= 64 - PopCount(e.own | e.opp);
    if (isExact)
      ++exact;
    else
      ++byDepth[e.depth];
    if (e.games) ++learned;
    if (e.leafMove != kNoLeaf) ++leaves;
  }
  std::string text = "positions " + std::to_string(book.entries.size()) + "\n";
  text +=
      "valued with " + (book.weights.empty() ? std::string("(not recorded)") : book.weights) + "\n";
  text += "with a leaf " + std::to_string(leaves) + ", reached by learned games " +
          std::to_string(learned) + "\n";
  for (const auto& [ply, n] : byPly)
    text += "ply " + std::to_string(ply) + " " + std::to_string(n) + "\n";
  for (const auto& [depth, n] : byDepth)
    text += "depth " + std::to_string(depth) + " " + std::to_string(n) + "\n";
  if (exact) text += "exact " + std::to_string(exact) + "\n";
  return text;
}

}  // namespace orv::book

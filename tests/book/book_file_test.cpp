// The book's file: its bytes against the layout written out literally, a
// round trip of random books, and each refusal with its own message naming
// the file.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "book/book_fixtures.h"
#include "learned/game_positions.h"
#include "records/book_file.h"

namespace orv {
namespace {

// Three tests hold the book writer, parser and file reader to a second encoder kept here,
// PlainFileBytes, which spells out each field by hand. Random canonical books go through both
// encoders and then through a real file. The refusal table starts from one small sound book,
// damages its bytes or one of its entries, and expects an exact message while the caller's book
// stays as it was. The last test covers paths that cannot be read or written.
std::string TempPath(const std::string& name) {
  // The process id keeps test processes running at once from writing over each other's files;
  // within one process the names themselves must differ.
  return ::testing::TempDir() + "orv-book-" + std::to_string(getpid()) + "-" + name;
}

// The layout, field by field: little-endian numbers, then FNV-1a over all.
std::string PlainFileBytes(const BookFile& book) {
  // The header takes 28 bytes: magic at 0, version at 8, entry size at 12, entry count at 16 and
  // weights length at 24. The weights text starts at 28 and the entries follow it directly.
  std::string out = "ORVBOOK\n";
  // Appends the low `bytes` bytes of v, lowest first, so put(27, 4) gives 1B 00 00 00. Higher bits
  // are dropped without notice.
  auto put = [&](uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>(v >> (8 * i));
  };
  put(1, 4);
  put(27, 4);
  put(book.entries.size(), 8);
  put(book.weights.size(), 4);
  out += book.weights;
  // The field widths 8+8+2+2+1+1+2+1+2 add up to the 27 announced in the header. A field added or
  // widened must change that number too, and the offsets used in the refusal table.
  for (const BookEntry& e : book.entries) {
    put(e.own, 8);
    put(e.opp, 8);
    put(static_cast<uint16_t>(e.value), 2);
    put(static_cast<uint16_t>(e.searchValue), 2);
    put(e.depth, 1);
    put(e.leafMove, 1);
    put(static_cast<uint16_t>(e.leafValue), 2);
    put(e.leafDepth, 1);
    put(e.games, 2);
  }
  uint64_t h = 0xcbf29ce484222325ull;
  // The bytes are taken as unsigned char: where char is signed, a byte from 0x80 up would
  // otherwise be sign-extended and disturb the upper bits of h. The sum must be complete before it
  // is appended, as it does not cover itself.
  for (unsigned char c : out) h = (h ^ c) * 0x100000001b3ull;
  put(h, 8);
  return out;
}

int RandomInRange(std::mt19937_64& rng, int lo, int hi) {
  // Both ends are included: for -5 to 5 the remainder is taken by 11, giving 0 to 10, then shifted
  // by -5. Needs lo <= hi.
  return lo + static_cast<int>(rng() % static_cast<uint64_t>(hi - lo + 1));
}

// A value anywhere in the range, its ends often.
int16_t AnyValue(std::mt19937_64& rng) {
  // Each limit comes up in about a quarter of the draws, so an error at the very ends does not
  // depend on a lucky uniform draw.
  switch (rng() % 4) {
    case 0: return kBookValueLimit;
    case 1: return -kBookValueLimit;
    default: return static_cast<int16_t>(RandomInRange(rng, -kBookValueLimit, kBookValueLimit));
  }
}

// Canonical positions of random games at any stage, each field at random.
BookFile RandomFileBook(std::mt19937_64& rng, int count, size_t weightsBytes) {
  BookFile book;
  for (size_t i = 0; i < weightsBytes; ++i) book.weights += static_cast<char>(rng());
  std::set<std::pair<Bits, Bits>> seen;
  while (book.entries.size() < static_cast<size_t>(count)) {
    Bits own, opp;
    test::RandomGamePosition(rng, RandomInRange(rng, 0, 60), own, opp);
    const BitPosition c = CanonicalPosition(own, opp);
    // The reader refuses repeats, and different games often meet in one position or its mirror
    // image. A repeat is drawn again and not counted, so the book ends with exactly `count`
    // entries.
    if (!seen.insert({c.own, c.opp}).second) continue;
    BookEntry e;
    e.own = c.own;
    e.opp = c.opp;
    e.value = AnyValue(rng);
    e.searchValue = AnyValue(rng);
    e.depth = static_cast<uint8_t>(RandomInRange(rng, 0, 64));
    const Bits legal = LegalMoves(e.own, e.opp);
    // The leaf must be a legal move or the book would be refused on reading. With no legal move,
    // and in one of five other cases, leafMove keeps the value a new BookEntry has.
    if (legal && rng() % 5) e.leafMove = static_cast<uint8_t>(test::RandomSquareOf(rng, legal));
    e.leafValue = AnyValue(rng);
    e.leafDepth = static_cast<uint8_t>(RandomInRange(rng, 0, 64));
    // Half the entries hold 65535, the most two bytes can carry; the rest keep the low 16 bits of
    // the draw.
    e.games = static_cast<uint16_t>(rng() % 2 ? 0xFFFF : rng());
    book.entries.push_back(e);
  }
  // Positions were added in the order found, but the file's entries must ascend by EntryBefore.
  std::sort(book.entries.begin(), book.entries.end(), EntryBefore);
  return book;
}

bool SameEntry(const BookEntry& a, const BookEntry& b) {
  return a.own == b.own && a.opp == b.opp && a.value == b.value && a.searchValue == b.searchValue &&
         a.depth == b.depth && a.leafMove == b.leafMove && a.leafValue == b.leafValue &&
         a.leafDepth == b.leafDepth && a.games == b.games;
}

// Random books, from none to many entries and weights texts up to the
// longest, are the layout's bytes and read back exactly through a file.
TEST(BookFile, RandomBooksAreTheLayoutAndReadBackExactly) {
  std::mt19937_64 rng(7);
  const std::string path = TempPath("round.book");
  const std::vector<std::pair<int, size_t>> shapes = {
      {0, 0}, {1, 0}, {2, 5}, {40, 30}, {300, kMaxBookWeightsText}, {1000, 1}};
  for (const auto& [count, weightsBytes] : shapes) {
    const BookFile book = RandomFileBook(rng, count, weightsBytes);
    const std::string bytes = BookFileBytes(book);
    ASSERT_EQ(bytes, PlainFileBytes(book)) << count << " entries";
    std::string error;
    // Every shape is written to the same path, so a write has to replace the earlier file whole.
    ASSERT_TRUE(WriteBookFile(path, book, error)) << error;
    BookFile read;
    // Reading must replace this text, not add to it; the first shape, with empty weights, shows
    // the difference.
    read.weights = "old";
    ASSERT_TRUE(ReadBookFile(path, read, error)) << error;
    EXPECT_EQ(read.weights, book.weights);
    ASSERT_EQ(read.entries.size(), book.entries.size());
    for (size_t i = 0; i < book.entries.size(); ++i)
      ASSERT_TRUE(SameEntry(read.entries[i], book.entries[i])) << "entry " << i;
    EXPECT_EQ(BookFileBytes(read), bytes);
  }
  std::remove(path.c_str());
}

// Overwrites in place and keeps the length, so at + n must not pass the end.
void PutAt(std::string& bytes, size_t at, uint64_t v, int n) {
  for (int i = 0; i < n; ++i) bytes[at + i] = static_cast<char>(v >> (8 * i));
}

// The checksum made right again after a patch.
std::string Resummed(std::string bytes) {
  uint64_t h = 0xcbf29ce484222325ull;
  // Stops before the last eight bytes, which hold the sum itself. Writing i + 8 on the left avoids
  // an unsigned wrap in the loop, but the write below still needs at least eight bytes.
  for (size_t i = 0; i + 8 < bytes.size(); ++i)
    h = (h ^ static_cast<unsigned char>(bytes[i])) * 0x100000001b3ull;
  PutAt(bytes, bytes.size() - 8, h, 8);
  return bytes;
}

// Every refusal: its own message after the file's name, one line, and the
// book given left as it was. A table: what is done to a sound file of three
// entries, and the message.
TEST(BookFile, EachRefusalSaysWhatAndNamesTheFile) {
  std::mt19937_64 rng(3);
  BookFile sound = test::RandomBook(rng, 1, 3);
  sound.weights = "orv-learned.weights fnv1a 0123456789abcdef";
  // One game of three plies gives at least four positions, so this only cuts. The sorted order
  // survives the cut.
  sound.entries.resize(3);
  const std::string bytes = BookFileBytes(sound);
  const size_t entries = 28 + sound.weights.size();  // where the first entry starts
  auto patched = [&](size_t at, uint64_t v, int n) {
    std::string b = bytes;
    PutAt(b, at, v, n);
    // With the sum made right, only the patched field can be the cause of a refusal.
    return Resummed(b);
  };
  // The file of the sound book with entry `i` (from 0) changed.
  auto withEntry = [&](size_t i, const std::function<void(BookEntry&)>& change) {
    BookFile b = sound;
    change(b.entries[i]);
    // Encoding the changed book again gives a matching checksum, so the parser gets as far as the
    // entry's own rules.
    return BookFileBytes(b);
  };
  const BookEntry& second = sound.entries[1];
  // A non-identity image of the second position that differs from it.
  int image = 1;
  // Some images map a symmetric position onto itself, and using one would leave the entry
  // canonical and nothing to refuse.
  while (SymmetricImage(image, second.own) == second.own &&
         SymmetricImage(image, second.opp) == second.opp)
    ++image;
  // Empty squares where a move is not legal, so this case differs from a leaf on a disc. The mask
  // must not be empty, as its lowest square is taken below.
  Bits illegalEmpty = ~(second.own | second.opp) & ~LegalMoves(second.own, second.opp);
  ASSERT_NE(illegalEmpty, 0u);

  struct Case {
    const char* name;
    std::string file;
    std::string what;
  };
  // With three entries in the file, a count of 4 asks for 27 bytes too many and a count of 2
  // leaves 27 over. A count of 2^62 times 27 does not fit in 64 bits, yet must still read as cut
  // short. Messages number entries from 1, withEntry from 0.
  const std::vector<Case> cases = {
      {"empty", "", "not a book file"},
      {"magic cut", bytes.substr(0, 7), "not a book file"},
      {"other magic", "ORVBOOK\r" + bytes.substr(8), "not a book file"},
      {"magic alone", bytes.substr(0, 8), "book file cut short"},
      {"header cut", bytes.substr(0, 27), "book file cut short"},
      {"version 2", patched(8, 2, 4), "book file of version 2, this tool reads version 1"},
      {"version 0", patched(8, 0, 4), "book file of version 0, this tool reads version 1"},
      {"entry size", patched(12, 26, 4), "book file with entries of another size"},
      {"weights text", patched(24, kMaxBookWeightsText + 1, 4),
       "book file with an overlong weights text"},
      {"count huge", patched(16, uint64_t{1} << 62, 8), "book file cut short"},
      {"count one more", patched(16, 4, 8), "book file cut short"},
      {"count one less", patched(16, 2, 8), "book file too long"},
      {"last byte gone", bytes.substr(0, bytes.size() - 1), "book file cut short"},
      {"a byte more", bytes + '\0', "book file too long"},
      {"weights byte",
       [&] {
         std::string b = bytes;
         // The third byte of the weights text; the sum is left stale on purpose.
         b[30] ^= 1;
         return b;
       }(),
       "book file fails its checksum"},
      {"entry byte",
       [&] {
         std::string b = bytes;
         // Skips the first entry, then own and opp (16 bytes) and the low byte of value, landing
         // on the high byte of the second entry's value.
         b[entries + 27 + 17] ^= 0x40;
         return b;
       }(),
       "book file fails its checksum"},
      {"checksum byte",
       [&] {
         std::string b = bytes;
         // Here the content is sound and only the stored sum is wrong, in its highest byte.
         b[b.size() - 1] ^= 0x80;
         return b;
       }(),
       "book file fails its checksum"},
      {"shared square", withEntry(1, [](BookEntry& e) { e.opp |= e.own & (0 - e.own); }),
       "entry 2: a square held by both sides"},
      {"not canonical",
       withEntry(1,
                 [&](BookEntry& e) {
                   e.own = SymmetricImage(image, e.own);
                   e.opp = SymmetricImage(image, e.opp);
                 }),
       "entry 2: a position not in its canonical form"},
      {"value high", withEntry(0, [](BookEntry& e) { e.value = kBookValueLimit + 1; }),
       "entry 1: a value beyond the final scores"},
      {"search value low", withEntry(2, [](BookEntry& e) { e.searchValue = -kBookValueLimit - 1; }),
       "entry 3: a value beyond the final scores"},
      {"leaf value high", withEntry(1, [](BookEntry& e) { e.leafValue = kBookValueLimit + 1; }),
       "entry 2: a value beyond the final scores"},
      {"depth", withEntry(1, [](BookEntry& e) { e.depth = 65; }), "entry 2: a depth beyond 64"},
      {"leaf depth", withEntry(1, [](BookEntry& e) { e.leafDepth = 65; }),
       "entry 2: a depth beyond 64"},
      {"leaf on a disc",
       withEntry(1, [](BookEntry& e) { e.leafMove = static_cast<uint8_t>(LowestSquare(e.opp)); }),
       "entry 2: a leaf move that is not a legal move"},
      {"leaf on an empty square",
       withEntry(
           1, [&](BookEntry& e) { e.leafMove = static_cast<uint8_t>(LowestSquare(illegalEmpty)); }),
       "entry 2: a leaf move that is not a legal move"},
      {"leaf off the board", withEntry(1, [](BookEntry& e) { e.leafMove = 64; }),
       "entry 2: a leaf move that is not a legal move"},
      {"out of order",
       [&] {
         BookFile b = sound;
         // The order becomes first, third, second: the third still follows the first, so the break
         // is only seen at entry 3.
         std::swap(b.entries[1], b.entries[2]);
         return BookFileBytes(b);
       }(),
       "entry 3: out of order or repeated"},
      {"repeated", withEntry(1, [&](BookEntry& e) { e = sound.entries[0]; }),
       "entry 2: out of order or repeated"},
  };
  for (const Case& c : cases) {
    BookFile book;
    // Marks that a parser filling the caller's book before its checks were done would disturb.
    book.weights = "untouched";
    book.entries.resize(1);
    std::string error;
    EXPECT_FALSE(ParseBookFile(c.file, "some/dir/x.book", book, error)) << c.name;
    EXPECT_EQ(error, "some/dir/x.book: " + c.what) << c.name;
    EXPECT_EQ(book.weights, "untouched") << c.name;
    EXPECT_EQ(book.entries.size(), 1u) << c.name;
  }
  // The sound file itself is read, and the limits themselves are sound.
  BookFile book;
  std::string error;
  EXPECT_TRUE(ParseBookFile(bytes, "x", book, error)) << error;
  EXPECT_TRUE(ParseBookFile(withEntry(1,
                                      [](BookEntry& e) {
                                        e.value = -kBookValueLimit;
                                        e.leafValue = kBookValueLimit;
                                        e.depth = e.leafDepth = 64;
                                        // The no-leaf mark passes although it is no legal move,
                                        // while 64 is refused above.
                                        e.leafMove = kNoLeaf;
                                      }),
                            "x", book, error))
      << error;
}

// ReadBookFile names the path in its refusals: nothing there, a directory,
// a broken file; a write where no file can be made fails with its path.
TEST(BookFile, ReadAndWriteNameThePath) {
  BookFile book;
  book.weights = "untouched";
  std::string error;
  const std::string missing = TempPath("missing.book");
  EXPECT_FALSE(ReadBookFile(missing, book, error));
  EXPECT_EQ(error, missing + ": no book file there");
  EXPECT_FALSE(ReadBookFile(::testing::TempDir(), book, error));
  EXPECT_EQ(error, ::testing::TempDir() + ": no book file there");

  const std::string cut = TempPath("cut.book");
  std::mt19937_64 rng(1);
  const std::string bytes = BookFileBytes(test::RandomBook(rng, 2, 4));
  std::FILE* f = std::fopen(cut.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  // Three bytes fewer leave every entry whole and only five of the checksum's eight bytes.
  std::fwrite(bytes.data(), 1, bytes.size() - 3, f);
  // Closing flushes the buffered bytes, which must reach the file before it is read.
  std::fclose(f);
  EXPECT_FALSE(ReadBookFile(cut, book, error));
  EXPECT_EQ(error, cut + ": book file cut short");
  EXPECT_EQ(book.weights, "untouched");
  std::remove(cut.c_str());

  // The slashes put the file in directories that do not exist, so it cannot be created.
  const std::string nowhere = TempPath("no/such/dir.book");
  EXPECT_FALSE(WriteBookFile(nowhere, book, error));
  EXPECT_EQ(error, "cannot write " + nowhere);
}

}  // namespace
}  // namespace orv

/*
 * Turns a book into its file's bytes and back, and refuses bytes that break the format. PutEntry
 * and GetEntry are mirror images and have to change together, along with the entry size. Parsing
 * goes from the cheap checks to the dear ones: format, version and sizes first, then the checksum,
 * then each entry and its place in the order. Reading and writing files are thin layers over
 * ParseBookFile and BookFileBytes.
 */
#include "records/book_file.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/checksum.h"
#include "platform/files.h"

namespace orv {
namespace {

// Format, version, entry size, entry count and text length: 28 bytes, so the weights text starts
// at offset 28.
constexpr size_t kFixedHeaderBytes = 8 + 4 + 4 + 8 + 4;

// Low byte first by shifting, so the file is the same whatever the machine's byte order: 27 in
// four bytes is 1B 00 00 00.
void PutBytes(std::string& out, uint64_t v, int n) {
  for (int i = 0; i < n; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Each byte is widened to 64 bits before the shift; as an int it could not be shifted by 32 or
// more.
uint64_t GetBytes(const unsigned char* p, int n) {
  uint64_t v = 0;
  for (int i = 0; i < n; ++i) v |= uint64_t{p[i]} << (8 * i);
  return v;
}

// The widths add up to 27, kBookEntryBytes, and their order fixes the offsets GetEntry reads from.
// A negative value goes out in two's complement: -128 is written 80 FF.
void PutEntry(std::string& out, const BookEntry& e) {
  PutBytes(out, e.own, 8);
  PutBytes(out, e.opp, 8);
  PutBytes(out, static_cast<uint16_t>(e.value), 2);
  PutBytes(out, static_cast<uint16_t>(e.searchValue), 2);
  PutBytes(out, e.depth, 1);
  PutBytes(out, e.leafMove, 1);
  PutBytes(out, static_cast<uint16_t>(e.leafValue), 2);
  PutBytes(out, e.leafDepth, 1);
  PutBytes(out, e.games, 2);
}

BookEntry GetEntry(const unsigned char* p) {
  BookEntry e;
  e.own = GetBytes(p, 8);
  e.opp = GetBytes(p + 8, 8);
  // The cast to int16_t brings the sign back: FF80 reads as -128, not 65408.
  e.value = static_cast<int16_t>(GetBytes(p + 16, 2));
  e.searchValue = static_cast<int16_t>(GetBytes(p + 18, 2));
  e.depth = static_cast<uint8_t>(p[20]);
  e.leafMove = static_cast<uint8_t>(p[21]);
  e.leafValue = static_cast<int16_t>(GetBytes(p + 22, 2));
  e.leafDepth = static_cast<uint8_t>(p[24]);
  e.games = static_cast<uint16_t>(GetBytes(p + 25, 2));
  return e;
}

bool InRange(int v) { return v >= -kBookValueLimit && v <= kBookValueLimit; }

// What is wrong with the entry, or "" when nothing is.
std::string EntryFault(const BookEntry& e) {
  if (e.own & e.opp) return "a square held by both sides";
  const BitPosition c = CanonicalPosition(e.own, e.opp);
  if (c.own != e.own || c.opp != e.opp) return "a position not in its canonical form";
  if (!InRange(e.value) || !InRange(e.searchValue) || !InRange(e.leafValue))
    return "a value beyond the final scores";
  if (e.depth > 64 || e.leafDepth > 64) return "a depth beyond 64";
  // The test against 63 has to come before the shift, since shifting a 64-bit word by 64 or more
  // is undefined. kNoLeaf (255) skips both tests.
  if (e.leafMove != kNoLeaf && (e.leafMove > 63 || !(LegalMoves(e.own, e.opp) >> e.leafMove & 1)))
    return "a leaf move that is not a legal move";
  return "";
}

}  // namespace

std::string BookFileBytes(const BookFile& book) {
  std::string out(kBookMagic, 8);
  PutBytes(out, kBookVersion, 4);
  PutBytes(out, kBookEntryBytes, 4);
  PutBytes(out, book.entries.size(), 8);
  PutBytes(out, book.weights.size(), 4);
  out += book.weights;
  out.reserve(out.size() + book.entries.size() * kBookEntryBytes + 8);
  for (const BookEntry& e : book.entries) PutEntry(out, e);
  // The checksum covers all that is in `out` so far, so it has to be appended last.
  PutBytes(out, Fnv1a64(reinterpret_cast<const unsigned char*>(out.data()), out.size()), 8);
  return out;
}

bool ParseBookFile(const std::string& bytes, const std::string& name, BookFile& book,
                   std::string& error) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t size = bytes.size();
  auto fail = [&](const std::string& what) {
    error = name + ": " + what;
    return false;
  };
  if (size < 8 || std::memcmp(p, kBookMagic, 8) != 0) return fail("not a book file");
  if (size < kFixedHeaderBytes) return fail("book file cut short");
  const uint32_t version = static_cast<uint32_t>(GetBytes(p + 8, 4));
  if (version != kBookVersion)
    return fail("book file of version " + std::to_string(version) + ", this tool reads version " +
                std::to_string(kBookVersion));
  if (GetBytes(p + 12, 4) != kBookEntryBytes) return fail("book file with entries of another size");
  const uint64_t count = GetBytes(p + 16, 8);
  const uint64_t textBytes = GetBytes(p + 24, 4);
  if (textBytes > kMaxBookWeightsText) return fail("book file with an overlong weights text");
  // Dividing instead of multiplying keeps a huge count from overflowing; after this test the
  // product below fits, and the reserve further down is bounded by the file's size.
  if (count > (size - kFixedHeaderBytes) / kBookEntryBytes) return fail("book file cut short");
  const uint64_t expected = kFixedHeaderBytes + textBytes + count * kBookEntryBytes + 8;
  if (size != expected) return fail(size < expected ? "book file cut short" : "book file too long");
  if (Fnv1a64(p, size - 8) != GetBytes(p + size - 8, 8))
    return fail("book file fails its checksum");
  // Entries gather in a local book that is moved out only at the end, so a fault in any of them
  // leaves the caller's book as it was.
  BookFile b;
  b.weights.assign(bytes, kFixedHeaderBytes, textBytes);
  b.entries.reserve(count);
  const unsigned char* at = p + kFixedHeaderBytes + textBytes;
  for (uint64_t i = 0; i < count; ++i, at += kBookEntryBytes) {
    const BookEntry e = GetEntry(at);
    if (const std::string fault = EntryFault(e); !fault.empty())
      return fail("entry " + std::to_string(i + 1) + ": " + fault);
    // The order is strict, so a repeated position fails here as well as a misplaced one.
    if (!b.entries.empty() && !EntryBefore(b.entries.back(), e))
      return fail("entry " + std::to_string(i + 1) + ": out of order or repeated");
    b.entries.push_back(e);
  }
  book = std::move(b);
  return true;
}

bool ReadBookFile(const std::string& path, BookFile& book, std::string& error) {
  if (!IsPlainFile(path)) {
    error = path + ": no book file there";
    return false;
  }
  std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "rb"), std::fclose);
  if (!f) {
    error = path + ": cannot be read";
    return false;
  }
  std::string bytes;
  char buffer[1 << 16];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f.get())) > 0;) bytes.append(buffer, n);
  // fread gives 0 at the end of the file and on an error alike; only ferror tells them apart.
  if (std::ferror(f.get())) {
    error = path + ": cannot be read";
    return false;
  }
  return ParseBookFile(bytes, path, book, error);
}

bool WriteBookFile(const std::string& path, const BookFile& book, std::string& error) {
  if (WriteFileWhole(path, BookFileBytes(book))) return true;
  error = "cannot write " + path;
  return false;
}

}  // namespace orv

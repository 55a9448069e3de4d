#include "training/data_file.h"

#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <unordered_map>
#include <utility>

#include "board/bitboard.h"
#include "records/record_text.h"

namespace orv::learned {
namespace {

// The longest line either kind can be: a position, its value and a game's
// plies, with room to spare. A longer line is neither kind.
constexpr size_t kMaxLineBytes = 512;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Sixteen hexadecimal digits at `text`, then a blank: a disc set.
bool ParseDiscs(const char*& text, Bits& discs) {
  discs = 0;
  for (int i = 0; i < 16; ++i, ++text) {
    const char c = *text;
    const int digit = c >= '0' && c <= '9'   ? c - '0'
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                             : -1;
    if (digit < 0) return false;
    discs = discs << 4 | static_cast<Bits>(digit);
  }
  return IsBlank(*text);
}

const char* SkipBlanks(const char* text) {
  while (IsBlank(*text)) ++text;
  return text;
}

// The position and value at the start of `text`; `rest` is what follows the
// value, empty or starting with a blank.
bool ParseStart(const char* text, LabelledPosition& p, const char*& rest) {
  Bits own, opp;
  if (!ParseDiscs(text, own) || !ParseDiscs(text = SkipBlanks(text), opp) || (own & opp))
    return false;
  text = SkipBlanks(text);
  char* end;
  const float value = std::strtof(text, &end);
  if (end == text || (*end && !IsBlank(*end)) || !std::isfinite(value) || std::fabs(value) > 64)
    return false;
  rest = end;
  p = {own, opp, value};
  return true;
}

// Plays the transcript from p, appending every position reached where the
// side to move has a move; false at the first ply that is not legal.
bool ReplayPlies(std::string_view plies, LabelledPosition p, std::vector<LabelledPosition>& out) {
  if (plies.size() % 2 != 0) return false;
  for (size_t i = 0; i < plies.size(); i += 2) {
    Square square;
    const VertexKind kind = ParseVertex(std::string(plies.substr(i, 2)), square);
    const Bits legal = LegalMoves(p.own, p.opp);
    if (kind == VertexKind::kPass) {
      if (legal || !LegalMoves(p.opp, p.own)) return false;
      std::swap(p.own, p.opp);
    } else {
      if (kind != VertexKind::kSquare) return false;
      const int offset = Offset(square.column, square.row);
      if (!(legal & SquareBit(offset))) return false;
      PlayOnBits(p.own, p.opp, offset);
    }
    p.value = 0.0f - p.value;  // not -0: a draw reads back as "0.00"
    if (LegalMoves(p.own, p.opp)) out.push_back(p);
  }
  return true;
}

// A line of either kind: its position and value, and its plies (a view into
// `line`, empty for a position's line).
bool SplitLine(std::string_view line, LabelledPosition& start, std::string_view& plies) {
  if (line.size() >= kMaxLineBytes) return false;
  char text[kMaxLineBytes];
  line.copy(text, line.size());
  text[line.size()] = '\0';
  const char* rest;
  if (!ParseStart(text, start, rest)) return false;
  rest = SkipBlanks(rest);
  const char* pliesEnd = rest;
  while (*pliesEnd && !IsBlank(*pliesEnd)) ++pliesEnd;
  if (*SkipBlanks(pliesEnd)) return false;
  plies = line.substr(static_cast<size_t>(rest - text), static_cast<size_t>(pliesEnd - rest));
  return true;
}

struct PositionKey {
  Bits own, opp;
  bool operator==(const PositionKey&) const = default;
};
struct PositionKeyHash {
  size_t operator()(const PositionKey& k) const { return PositionHash(k.own, k.opp); }
};

}  // namespace

std::string FormatLabelled(const LabelledPosition& p) {
  char line[64];
  std::snprintf(line, sizeof line, "%016" PRIx64 " %016" PRIx64 " %.2f\n", p.own, p.opp,
                static_cast<double>(p.value));
  return line;
}

std::string FormatGameLine(const LabelledPosition& start, const std::vector<int>& plies) {
  std::string line = FormatLabelled(start);
  if (plies.empty()) return line;
  line.back() = ' ';
  for (const int square : plies)
    line += square == kNoSquare ? "pa" : TranscriptSquare(SquareOf(square));
  line += '\n';
  return line;
}

bool ParseLabelled(std::string_view line, LabelledPosition& p) {
  LabelledPosition parsed;
  std::string_view plies;
  if (!SplitLine(line, parsed, plies) || !plies.empty()) return false;
  p = parsed;
  return true;
}

bool ParseDataLine(std::string_view line, std::vector<LabelledPosition>& out) {
  LabelledPosition start;
  std::string_view plies;
  if (!SplitLine(line, start, plies)) return false;
  const size_t before = out.size();
  out.push_back(start);
  if (!ReplayPlies(plies, start, out)) {
    out.resize(before);
    return false;
  }
  return true;
}

bool ParseDataText(std::string_view text, std::vector<LabelledPosition>& out) {
  for (size_t start = 0, end; (end = text.find('\n', start)) != std::string_view::npos;
       start = end + 1)
    if (!ParseDataLine(text.substr(start, end - start), out)) return false;
  return true;
}

std::string PackData(const std::vector<LabelledPosition>& positions) {
  const size_t n = positions.size();
  std::unordered_map<PositionKey, size_t, PositionKeyHash> where;
  where.reserve(n);
  for (size_t i = 0; i < n; ++i) where.emplace(PositionKey{positions[i].own, positions[i].opp}, i);

  // Each position's successor: a position one ply on (and a pass, where the
  // other side must pass) whose label is the one this position's game gives
  // it, the nearest in the list where there are several (most often the same
  // game), and no one's successor yet. A successor has one disc more, so the
  // links make paths, never cycles.
  constexpr size_t kNone = SIZE_MAX;
  std::vector<size_t> next(n, kNone);
  std::vector<int8_t> linkSquare(n);
  std::vector<char> linkPass(n, 0), taken(n, 0);
  for (size_t i = 0; i < n; ++i) {
    const LabelledPosition& p = positions[i];
    size_t best = kNone;
    for (Bits legal = LegalMoves(p.own, p.opp); legal; legal &= legal - 1) {
      const int square = LowestSquare(legal);
      const BitPosition next = AfterMove(p.own, p.opp, square);
      PositionKey child{next.own, next.opp};
      float value = -p.value;
      bool pass = false;
      if (!LegalMoves(child.own, child.opp)) {
        if (!LegalMoves(child.opp, child.own)) continue;  // the game's end: no position follows
        std::swap(child.own, child.opp);
        value = p.value;
        pass = true;
      }
      const auto found = where.find(child);
      if (found == where.end()) continue;
      const size_t j = found->second;
      if (taken[j] || positions[j].value != value) continue;
      const auto distance = [&](size_t k) { return k > i ? k - i : i - k; };
      if (best == kNone || distance(j) < distance(best)) {
        best = j;
        linkSquare[i] = static_cast<int8_t>(square);
        linkPass[i] = pass;
      }
    }
    if (best == kNone) continue;
    next[i] = best;
    taken[best] = 1;
  }

  std::string text;
  std::vector<int> plies;
  for (size_t i = 0; i < n; ++i) {
    if (taken[i]) continue;
    plies.clear();
    for (size_t k = i; next[k] != kNone; k = next[k]) {
      plies.push_back(linkSquare[k]);
      if (linkPass[k]) plies.push_back(kNoSquare);
    }
    text += FormatGameLine(positions[i], plies);
  }
  return text;
}

bool ReadDataFile(const std::string& path, std::vector<LabelledPosition>& out, std::string& error) {
  std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "r"), std::fclose);
  if (!f) {
    error = path + ": cannot be read";
    return false;
  }
  // A line longer than the buffer is neither kind: it arrives in pieces, the
  // first without its line end.
  char line[kMaxLineBytes];
  long number = 0;
  while (std::fgets(line, sizeof line, f.get())) {
    ++number;
    const std::string_view text(line);
    const bool whole = text.ends_with('\n') || std::feof(f.get());
    if (!whole || !ParseDataLine(text, out)) {
      error = path + ":" + std::to_string(number) + ": not a labelled position";
      return false;
    }
  }
  if (std::ferror(f.get())) {
    error = path + ": read error";
    return false;
  }
  return true;
}

}  // namespace orv::learned

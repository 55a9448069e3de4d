#pragma once
// What the fuzz targets share: a broken guarantee ends the run with its
// reason (libFuzzer keeps the input), the input as a file for the readers
// that take a file name, as lines for the line-by-line sessions, and a game
// replayed by the rules.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "board/board.h"

namespace orv::fuzz {

// Aborts with `what` and `detail` on standard error when `ok` is false.
inline void Check(bool ok, const char* what, const std::string& detail = "") {
  if (ok) return;
  std::fprintf(stderr, "fuzz: broken guarantee: %s\n", what);
  if (!detail.empty()) std::fprintf(stderr, "fuzz: %s\n", detail.c_str());
  std::abort();
}

// The input files made so far, removed when the process exits.
inline std::vector<std::string>& InputFiles() {
  static std::vector<std::string> files;
  return files;
}
inline void RemoveInputFiles() {
  for (const std::string& file : InputFiles()) std::remove(file.c_str());
}

// A file of this process in the temporary directory (separate fuzzing
// processes are kept apart by the pid), written anew for each input and
// removed at the process's exit.
inline std::string InputFile(const char* name, const uint8_t* data, size_t size) {
  const char* dir = std::getenv("TMPDIR");
  const std::string path = std::string(dir && *dir ? dir : "/tmp") + "/orv-fuzz-" +
                           std::to_string(getpid()) + "-" + name;
  std::vector<std::string>& files = InputFiles();
  if (files.empty()) std::atexit(RemoveInputFiles);
  bool known = false;
  for (const std::string& f : files) known = known || f == path;
  if (!known) files.push_back(path);
  std::FILE* f = std::fopen(path.c_str(), "wb");
  Check(f != nullptr, "the input file can be written", path);
  const bool written = std::fwrite(data, 1, size, f) == size;
  Check(std::fclose(f) == 0 && written, "the input file can be written", path);
  return path;
}

// The input's lines as a session reads them (ReadInputLine: split at '\n',
// one '\r' before it dropped), at most `maxLines` of at most `maxLength`
// bytes each; the rest of a longer line is cut off, so that each case stays
// short.
inline std::vector<std::string> InputLines(const uint8_t* data, size_t size, size_t maxLines,
                                           size_t maxLength) {
  std::vector<std::string> lines;
  std::string line;
  size_t i = 0;
  while (i < size && lines.size() < maxLines) {
    line.clear();
    for (; i < size && data[i] != '\n'; ++i)
      if (line.size() < maxLength) line += static_cast<char>(data[i]);
    ++i;  // the '\n'
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// The lines of `text` as a reader numbers them (a last line without its
// '\n' counts).
inline int LineCount(const std::string& text) {
  int lines = 0;
  for (char c : text) lines += c == '\n';
  return lines + (!text.empty() && text.back() != '\n');
}

inline bool CellsValid(const Board& board) {
  for (Cell c : board.cells)
    if (c > kWhite) return false;
  return true;
}

inline bool SideValid(Side side) { return side == kBlack || side == kWhite; }

// A square on the board or kNoMove (a pass).
inline bool MoveOrPass(Square square) {
  return square == kNoMove ||
         (square.column >= 1 && square.column <= 8 && square.row >= 1 && square.row <= 8);
}

// Plays `move` for `side` by the rules (a pass only without a legal move);
// false, the board untouched, when it is not legal.
inline bool PlayLegal(Board& board, Side side, Square move) {
  if (move == kNoMove) return !SideHasMove(board, side);
  if (!MoveOrPass(move)) return false;
  Board next;
  uint8_t legal = 0;
  PlayMove(board, move.column, move.row, side, next, legal);
  if (!legal) return false;
  board = next;
  return true;
}

// Text for a message: the bytes as they are, control bytes as '?'.
inline std::string Shown(const std::string& text) {
  std::string out;
  for (char c : text.substr(0, 200)) out += static_cast<unsigned char>(c) < 0x20 ? '?' : c;
  return out;
}

}  // namespace orv::fuzz

/*
 * Reads a list of openings and picks one for each game pair. ReadOpeningList fetches the file
 * within a size limit and passes its text to ParseOpeningList, which replays each transcript on a
 * board through PlayTranscript, so a list that loads holds legal plies only. The first bad line
 * empties the list and ends the reading. PickListedOpening needs a loaded list and draws from a
 * generator of its own, seeded afresh in each call.
 */
#include "records/opening_list.h"

#include <fstream>
#include <sstream>
#include <utility>

#include "board/bitboard.h"
#include "platform/files.h"
#include "platform/format.h"
#include "platform/random.h"
#include "records/record_text.h"

namespace orv {
namespace {

// A list is a few hundred short lines; anything far longer is no list.
constexpr size_t kMaxListBytes = size_t{1} << 20;

// The plies of `transcript` from the standard start, each legal in turn (a
// pass only where the side has no move); false with the reason.
bool PlayTranscript(const std::string& transcript, std::vector<Square>& moves, std::string& why) {
  // Plies are cut two characters at a time, so a pass must be "pa"; "pass" would split into "pa"
  // and "ss".
  if (transcript.empty() || transcript.size() % 2 != 0) {
    why = "no opening '" + Visible(transcript, 40) + "' (a transcript, two characters a ply)";
    return false;
  }
  Board board;
  Side side;
  StandardPosition(board, side);
  moves.clear();
  for (size_t i = 0; i < transcript.size(); i += 2) {
    const std::string ply = transcript.substr(i, 2);
    const std::string where = "ply " + std::to_string(i / 2 + 1) + ": ";
    Square square;
    const VertexKind kind = ParseVertex(ply, square);
    // Rebuilt at each ply for the side to move, as the legal squares depend on whose discs are
    // whose.
    const BitPosition p = ToBits(board, side);
    const Bits legal = LegalMoves(p.own, p.opp);
    if (kind == VertexKind::kPass) {
      if (legal) {
        why = where + "a pass while " + (side == kBlack ? "black" : "white") + " has a legal move";
        return false;
      }
      square = kNoMove;
    } else if (kind != VertexKind::kSquare) {
      why = where + "no square '" + Visible(ply, 2) + "'";
      return false;
    } else if (!(legal & SquareBit(Offset(square.column, square.row)))) {
      why = where + ply + " is not a legal move for " + (side == kBlack ? "black" : "white");
      return false;
    } else {
      uint8_t ok = 0;
      // The same board is read and updated. The flag goes unread because the legal set has already
      // admitted the square.
      PlayMove(board, square.column, square.row, side, board, ok);
    }
    moves.push_back(square);
    side = Opponent(side);
  }
  return true;
}

}  // namespace

bool ParseOpeningList(const std::string& text, const std::string& fileName,
                      std::vector<ListedOpening>& list, std::string& error) {
  list.clear();
  std::istringstream in(text);
  std::string line;
  // Comment and blank lines are counted too, so the number in a message is the line's place in the
  // file.
  for (int number = 1; std::getline(in, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream words(line);
    std::string transcript, value, extra;
    if (!(words >> transcript) || transcript[0] == '#') continue;
    auto broken = [&](const std::string& what) {
      error = ShortenMiddle(fileName) + ":" + std::to_string(number) + ": " + what;
      list.clear();
      return false;
    };
    ListedOpening opening;
    opening.transcript = Lower(transcript);
    std::string why;
    if (!PlayTranscript(opening.transcript, opening.moves, why)) return broken(why);
    if (!(words >> value)) return broken("no value after the opening");
    if (!ParseNumber(value, opening.value) || opening.value < -64 || opening.value > 64)
      return broken("the value '" + Visible(value, 40) + "' is no number of discs");
    if (words >> extra) return broken("more after the value: '" + Visible(extra, 40) + "'");
    list.push_back(opening);
  }
  if (list.empty()) {
    error = ShortenMiddle(fileName) + ": no openings";
    return false;
  }
  return true;
}

bool ReadOpeningList(const std::string& path, std::vector<ListedOpening>& list,
                     std::string& error) {
  if (!IsPlainFile(path)) {
    error = ShortenMiddle(path) + ": no such file (a list of openings is a plain file)";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in.is_open()) {
    error = ShortenMiddle(path) + ": cannot be read";
    return false;
  }
  // One byte more than allowed is asked for, which tells a file over the limit from one exactly at
  // it.
  std::string text(kMaxListBytes + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<size_t>(in.gcount()));
  if (text.size() > kMaxListBytes) {
    error = ShortenMiddle(path) + ": longer than any list of openings";
    return false;
  }
  return ParseOpeningList(text, path, list, error);
}

const ListedOpening& PickListedOpening(const std::vector<ListedOpening>& list, uint64_t seed,
                                       int pair) {
  // Each round of as many pairs as openings plays every opening once, in an
  // order shuffled by the seed and the round.
  const size_t n = list.size();
  // The list must not be empty, as n divides here; ParseOpeningList refuses an empty one. With
  // three openings, pair 4 is in round 1 and takes index 1 of that round's order.
  const uint64_t round = static_cast<uint64_t>(pair) / n;
  RandomStream stream{seed * 1000003u + 7919u * (round + 1)};
  std::vector<size_t> order(n);
  for (size_t i = 0; i < n; ++i) order[i] = i;
  // A Fisher-Yates shuffle: it only swaps entries, so order stays a permutation and no index comes
  // twice within a round.
  for (size_t i = n - 1; i > 0; --i)
    std::swap(order[i], order[stream.Below(static_cast<uint32_t>(i + 1))]);
  return list[order[static_cast<size_t>(pair) % n]];
}

}  // namespace orv

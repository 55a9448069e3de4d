/*
 * Writes a finished game as one GGF line and reads the short "TRANSCRIPT B-W" form, whose score is
 * checked in full before any field of the result is set.
 */
#include "records/games_file.h"

#include <sstream>

#include "records/record_text.h"

namespace orv {

std::string GamesFileLine(const GgfGame& game) { return GgfRecord(game) + "\n"; }

bool ParseScoreLine(const std::string& text, ScoreLine& line) {
  std::istringstream words(text);
  std::string moves, result, who, forfeits;
  words >> moves >> result >> who >> forfeits;
  const size_t dash = result.find('-');
  long long black = 0, white = 0;
  // "38-26" gives 38 and 26. A sum below 64 passes, since a game can end with empty squares.
  if (dash == std::string::npos || !ParseWhole(result.substr(0, dash), 0, 64, black) ||
      !ParseWhole(result.substr(dash + 1), 0, 64, white) || black + white > 64 ||
      (!who.empty() && ((who != "black" && who != "white") || forfeits != "forfeits")))
    return false;
  line.transcript = moves;
  line.blackDiscs = static_cast<int>(black);
  line.whiteDiscs = static_cast<int>(white);
  line.forfeit = !who.empty();
  return true;
}

}  // namespace orv

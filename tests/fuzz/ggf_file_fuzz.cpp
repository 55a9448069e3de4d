// SplitGgfGames on a file of several games: the pieces are the file's own
// "(;...;)" in order; each game it holds reads as one game, and the games
// read, written one a line (as the match's games file holds them) and split
// again, give back the same games.

#include "ggf_check.h"
#include "records/games_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace orv;
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> games;
  std::string why;
  if (!SplitGgfGames(text, games, why)) {
    fuzz::CheckGgfRefusal(why);
    return 0;
  }
  size_t at = 0;
  std::string file;
  std::vector<GgfGame> read;
  for (const std::string& piece : games) {
    const size_t found = text.find(piece, at);
    fuzz::Check(found != std::string::npos, "a game is the file's text, in order");
    fuzz::Check(piece.size() >= 4 && piece.compare(0, 2, "(;") == 0 &&
                    piece.compare(piece.size() - 2, 2, ";)") == 0,
                "a game is (;...;)", fuzz::Shown(piece));
    at = found + piece.size();
    GgfGame game;
    if (!ParseGgfGame(piece, game, why)) {
      fuzz::CheckGgfRefusal(why);
      continue;
    }
    fuzz::CheckGgfFields(game);
    fuzz::CheckGgfRoundTrip(game);
    const std::string line = GamesFileLine(game);
    fuzz::Check(!line.empty() && line.back() == '\n' && line.find('\n') == line.size() - 1,
                "a games file line is one line");
    file += line;
    read.push_back(game);
  }
  std::vector<std::string> again;
  fuzz::Check(SplitGgfGames(file, again, why), "the games written split again", why);
  fuzz::Check(again.size() == read.size(), "the games written split into as many");
  for (size_t i = 0; i < again.size(); ++i) {
    GgfGame game;
    fuzz::Check(ParseGgfGame(again[i], game, why), "a game written reads again", why);
    fuzz::Check(GgfRecord(game) == GgfRecord(read[i]), "a game written reads as itself");
  }
  return 0;
}

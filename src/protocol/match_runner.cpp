/*
 * Plays a match between the program's engine and an outside GTP engine and reports the score with
 * its Elo estimate. RunGtpMatch gives PlayGames a callback that tallies, prints and files the
 * games; PlayGames runs PlayGtpGame directly, or in forked processes that send the result back as
 * text. Within a game, PlayPly takes a ply from the opening, our engine or the opponent and puts
 * it on the session's board, which decides legality and the end. Forfeit marks the loser in the
 * MatchGame, and that mark stops the ply loop and settles the score. A fault without a loser means
 * a game with no result, and the match stops there.
 */
#include "protocol/match_runner.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>

#include "engine_orvex/midgame.h"
#include "eval/eval.h"
#include "platform/child_process.h"
#include "platform/clock.h"
#include "platform/format.h"
#include "platform/random.h"
#include "protocol/engine_session.h"
#include "protocol/gtp_client.h"
#include "records/games_file.h"
#include "records/ggf.h"
#include "records/record_text.h"

namespace orv {
namespace {

// An opening is level when ORVEX's search at this depth values it within the bound.
constexpr int kOpeningCheckDepth = 6;
constexpr double kOpeningLevelBound = 0.25;
// Draws tried before DrawOpening settles for the most level one it has seen.
constexpr int kOpeningDraws = 64;

const char* ColourWord(Side side) { return side == kBlack ? "black" : "white"; }

// A genmove answer: a square, "pass" or "resign" (either case, blanks around).
enum class GenmoveKind { kSquare, kPass, kResign, kBad };
// `square` is meaningful only for kSquare; TheirMove sets kNoMove itself for a pass. Exactly one
// word is accepted, so "d3 c4" and an empty answer are both kBad.
GenmoveKind ParseGenmove(const std::string& answer, Square& square) {
  std::istringstream in(answer);
  std::string word, extra;
  if (!(in >> word) || (in >> extra)) return GenmoveKind::kBad;
  if (Lower(word) == "resign") return GenmoveKind::kResign;
  switch (ParseVertex(word, square)) {
    case VertexKind::kSquare: return GenmoveKind::kSquare;
    case VertexKind::kPass: return GenmoveKind::kPass;
    default: return GenmoveKind::kBad;
  }
}

// Zero or less means no time odds: the opponent gets the same minutes as our engine.
double OpponentMinutes(const MatchOptions& options) {
  return options.opponentMinutes > 0 ? options.opponentMinutes : options.minutes;
}

// Seeded by the pair, not the game, so both games of a pair draw the same opening in whichever
// process they run: seed 1, pair 0 gives 1000003 + 7919 = 1007922. Unsigned arithmetic wraps on
// large seeds, which does no harm here.
uint64_t OpeningSeed(uint64_t seed, int pair) { return seed * 1000003u + 7919u * (pair + 1); }
uint64_t GameSeed(uint64_t seed, int game) { return seed * 1000033u + 104729u * game; }

// "/usr/bin/foo" gives "foo"; a path without a slash is returned whole.
std::string Basename(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The game as one line for the other process of a parallel match, and back.
std::string EncodeGame(const MatchGame& g) {
  // Ten fields, one a line, in the order DecodeGame reads them; a field added here must be added
  // there at the same place. The newline after the last one matters too: an empty fault still has
  // to arrive as a line, or getline would find only nine.
  std::ostringstream out;
  out << g.number << '\n'
      << int(g.ourSide) << '\n'
      << g.blackDiscs << '\n'
      << g.whiteDiscs << '\n'
      << int(g.forfeitSide) << '\n'
      << FormatReal(g.usedTime[kBlack], 0, 2) << '\n'
      << FormatReal(g.usedTime[kWhite], 0, 2) << '\n'
      << g.transcript << '\n'
      << g.opponentName << '\n'
      << g.fault << '\n';
  return out.str();
}

bool DecodeGame(const std::string& text, MatchGame& g) {
  std::istringstream in(text);
  std::string lines[10];
  // Fewer than ten lines means the sender ended before its whole result was written.
  for (std::string& l : lines)
    if (!std::getline(in, l)) return false;
  // stoi and stod throw on text that is no number or is out of range. By then `g` may be half
  // filled, so the caller must discard it when the answer is false.
  try {
    g.number = std::stoi(lines[0]);
    g.ourSide = static_cast<Side>(std::stoi(lines[1]));
    g.blackDiscs = std::stoi(lines[2]);
    g.whiteDiscs = std::stoi(lines[3]);
    g.forfeitSide = static_cast<Side>(std::stoi(lines[4]));
    g.usedTime[kBlack] = std::stod(lines[5]);
    g.usedTime[kWhite] = std::stod(lines[6]);
  } catch (...) {
    return false;
  }
  g.transcript = lines[7];
  g.opponentName = lines[8];
  g.fault = lines[9];
  return true;
}

}  // namespace

// Each draw plays random plies from the start and has the search value the end position. The first
// draw within the bound is taken; when none of the 64 is, the one nearest to zero wins, the
// earliest among equals.
std::vector<Square> DrawOpening(uint64_t seed, int pair, int plies) {
  // Seeded once, ahead of the loop: seeding inside it would make all the draws the same.
  SeedRandom(OpeningSeed(seed, pair));
  std::vector<Square> best;
  double bestLevel = 1e300;
  for (int draw = 0; draw < kOpeningDraws; ++draw) {
    Board board;
    Side side;
    StandardPosition(board, side);
    std::vector<Square> moves;
    for (int ply = 0; ply < plies && !GameOver(board); ++ply) {
      MoveMap map;
      uint8_t count = 0;
      GenerateMoveMap(board, side, map, count);
      if (count == 0) {
        // A pass takes a slot of its own. PlayPly counts a pass as a ply and OurMove indexes the
        // opening by ply, so leaving it out would shift the later moves by one.
        moves.push_back(kNoMove);
        side = Opponent(side);
        continue;
      }
      // Chooses among the legal cells by counting down: with 4 legal moves and pick 2, two marked
      // cells are stepped over and the third is played.
      uint32_t pick = Random(count);
      for (int k = 0; k < 64; ++k) {
        if (map.cells[k] != 1) continue;
        if (pick-- == 0) {
          // Cells count from 0 and squares from 1, so k = 19 gives the pair 3, 4.
          const Square s{static_cast<uint8_t>(k / 8 + 1), static_cast<uint8_t>(k % 8 + 1)};
          uint8_t legal = 0;
          PlayMove(board, s.column, s.row, side, board, legal);
          moves.push_back(s);
          break;
        }
      }
      side = Opponent(side);
    }
    double level = 0;
    MoveMap map;
    uint8_t count = 0;
    GenerateMoveMap(board, side, map, count);
    if (count >= 2) {
      SearchLog log;
      // The move budget is so large that the fixed depth, not the clock, bounds the search; a slow
      // machine then finds the same opening as a fast one.
      Seconds moveBudget = 1e9, endgameBudget = 0;
      std::string bestLine;
      EngineContext context{log, moveBudget, endgameBudget, bestLine, kOpeningCheckDepth, 0};
      Square move;
      MidgameSearch(board, side, move, level, context);
    }
    // The sign is dropped, as an edge for either side makes the position equally uneven.
    if (std::fabs(level) < bestLevel) {
      bestLevel = std::fabs(level);
      best = moves;
    }
    if (bestLevel <= kOpeningLevelBound) break;
  }
  return best;
}

std::vector<Square> PairOpening(const MatchOptions& options, int pair) {
  if (!options.openingList.empty())
    return PickListedOpening(options.openingList, options.seed, pair).moves;
  return DrawOpening(options.seed, pair, options.openingPlies);
}

namespace {

// One game against the opponent as it is played: the opponent's process, our
// engine's session (board, clocks) and the game's record so far.
struct GtpGame {
  // These four references point at the caller's objects, so a GtpGame must not outlive the
  // PlayGtpGame call that builds it. That call fills the fields by position, which ties it to the
  // order here.
  const MatchOptions& options;
  MatchGame& game;
  ChildProcess& child;
  EngineSession& session;
  std::string ourName;
  Side theirSide = kWhite;
  // The opponent's limit in seconds for the whole game, without the grace.
  Seconds theirLimit = 0;
  std::vector<Square> opening;
  // Plies already on the board, passes included; also the index of the next opening move.
  int ply = 0;
};

// Ends the game lost for `side`, with the line saying why.
void Forfeit(GtpGame& g, Side side, const std::string& what) {
  // Setting the side is what ends the game: PlayGtpGame's loop tests it and ScoreGame reads it.
  // The text counts plies from 1, so a failure during the greeting is reported at ply 1.
  g.game.forfeitSide = side;
  const std::string who = side == g.game.ourSide ? g.ourName : g.game.opponentName;
  g.game.fault = "game " + std::to_string(g.game.number) + " ply " + std::to_string(g.ply + 1) +
                 ": " + who + " (" + ColourWord(side) + ") " + what + "; the game is lost for " +
                 ColourWord(side);
}

// The opponent's greeting: its name, an 8 x 8 board, the clocks. Only
// clear_board must be understood.
void GreetOpponent(GtpGame& g) {
  // The answer to "name" also shows whether the engine talks at all. A refusal is good enough to
  // go on; after any other failure the next two commands are skipped, sparing their waits, and the
  // same answer leads to the forfeit below.
  GtpAnswer answer = AskGtp(g.child, "name", kOpponentGrace);
  // A name is one short line of printable characters; anything else is no name.
  if (answer.status == GtpStatus::kOk && !answer.text.empty() &&
      answer.text.size() <= kMaxQuotedAnswer &&
      Visible(answer.text, kMaxQuotedAnswer) == answer.text)
    g.game.opponentName = answer.text;
  if (answer.status == GtpStatus::kOk || answer.status == GtpStatus::kRefused) {
    // The answer is ignored, since an engine that knows only one board size may refuse the
    // command.
    AskGtp(g.child, "boardsize 8", kOpponentGrace);
    answer = AskGtp(g.child, "clear_board", kOpponentGrace);
  }
  if (answer.status != GtpStatus::kOk) {
    Forfeit(g, g.theirSide, "failed at the start: " + DescribeGtpFailure(answer));
    return;
  }
  // The limit goes out as main time without byo-yomi. It is rounded up so that a limit below a
  // second is not announced as 0: 0.6 s is sent as 1. A refusal is accepted, as our own clock
  // decides the game anyway.
  answer = AskGtp(
      g.child,
      "time_settings " + std::to_string(static_cast<long long>(std::ceil(g.theirLimit))) + " 0 0",
      kOpponentGrace);
  if (answer.status != GtpStatus::kOk && answer.status != GtpStatus::kRefused)
    Forfeit(g, g.theirSide, "failed at time_settings: " + DescribeGtpFailure(answer));
}

// A pass of `side`, told to the opponent, whose refusal of it does not
// matter (many engines see the pass on their own board). False: forfeited.
bool TellPass(GtpGame& g, Side side) {
  // The opponent answers for a failure here whichever side is passing, since it is the one that
  // was asked.
  const GtpAnswer answer =
      AskGtp(g.child, std::string("play ") + ColourWord(side) + " pass", kOpponentGrace);
  if (answer.status != GtpStatus::kOk && answer.status != GtpStatus::kRefused) {
    Forfeit(g, g.theirSide, "failed after a pass: " + DescribeGtpFailure(answer));
    return false;
  }
  return true;
}

// A move of the opening or of our engine for `side`, in `move`, and told to
// the opponent. False: forfeited.
bool OurMove(GtpGame& g, Side side, Square& move) {
  // Opening plies come from the list for both colours and cost no clock time; the opponent is told
  // of them even when the move is for its own colour.
  if (g.ply < static_cast<int>(g.opening.size())) {
    move = g.opening[g.ply];
  } else {
    move = RunEngineTurn(g.session, side, true).move;
    // Our engine gets the same grace as the opponent. Between the limit and the limit plus the
    // grace the game goes on, and only the summary counts it.
    if (g.session.usedTime[side] > g.session.timeLimit[side] + kOpponentGrace) {
      Forfeit(g, side, "ran past its time");
      return false;
    }
  }
  const GtpAnswer answer = AskGtp(
      g.child, std::string("play ") + ColourWord(side) + " " + GtpVertex(move), kOpponentGrace);
  // Unlike a pass, a refused move ends the game: the opponent's board would no longer match ours.
  // The loss is the opponent's, even for an opening move played in its own colour.
  if (answer.status != GtpStatus::kOk) {
    Forfeit(g, g.theirSide,
            "did not take the legal " + GtpVertex(move) + ": " + DescribeGtpFailure(answer));
    return false;
  }
  return true;
}

// The opponent's move for `side` (kNoMove for a pass), on its clock: its time
// left, then genmove. False: forfeited.
bool TheirMove(GtpGame& g, Side side, Square& move) {
  // May be negative while the side is within its grace. With a limit of 120 s and 123 s used, the
  // opponent is told 0, and genmove may still take up to 2 s.
  const Seconds left = g.theirLimit - g.session.usedTime[side];
  GtpAnswer answer =
      AskGtp(g.child,
             std::string("time_left ") + ColourWord(side) + " " +
                 std::to_string(static_cast<long long>(std::max(0.0, std::floor(left)))) + " 0",
             kOpponentGrace);
  if (answer.status != GtpStatus::kOk && answer.status != GtpStatus::kRefused) {
    Forfeit(g, side, "failed at time_left: " + DescribeGtpFailure(answer));
    return false;
  }
  // Started after time_left is answered, so that exchange is not charged to the opponent.
  const Seconds start = RealSeconds();
  // Past its time by more than the grace, the engine has lost.
  answer = AskGtp(g.child, std::string("genmove ") + ColourWord(side),
                  std::max(0.0, left + kOpponentGrace));
  // Charged before the status is looked at, so a genmove that failed or ran out still shows its
  // time in the game's result.
  g.session.usedTime[side] += RealSeconds() - start;
  if (answer.status != GtpStatus::kOk) {
    Forfeit(g, side, "failed at genmove: " + DescribeGtpFailure(answer));
    return false;
  }
  // An answer can arrive and still be late by this clock, so the total is checked again whatever
  // AskGtp reported.
  if (g.session.usedTime[side] > g.theirLimit + kOpponentGrace) {
    Forfeit(g, side, "ran past its time");
    return false;
  }
  const GenmoveKind kind = ParseGenmove(answer.text, move);
  if (kind == GenmoveKind::kResign) {
    Forfeit(g, side, "resigned");
    return false;
  }
  if (kind == GenmoveKind::kBad) {
    Forfeit(g, side, "answered '" + Visible(answer.text, kMaxQuotedAnswer) + "', which is no move");
    return false;
  }
  if (kind == GenmoveKind::kPass) move = kNoMove;
  return true;
}

// One ply of the side to move, checked on our board and recorded, or the
// forfeit that ends the game.
void PlayPly(GtpGame& g) {
  // Our board, not the opponent's word, says whose turn it is and whether that side must pass. A
  // side without a move is never asked for one, and its pass is played with kNoMove still in
  // `move`.
  const Side side = g.session.side;
  Square move = kNoMove;
  const bool played = !SideHasMove(g.session.board, side) ? TellPass(g, side)
                      : g.ply < static_cast<int>(g.opening.size()) || side == g.game.ourSide
                          ? OurMove(g, side, move)
                          : TheirMove(g, side, move);
  // Forfeit has already recorded the reason, and the ply must not reach the board or the
  // transcript.
  if (!played) return;
  std::string refused;
  // The opponent's move first meets the rules here. No "play" command follows its genmove, because
  // in GTP genmove also makes the move on the engine's own board.
  if (!PlaySessionMove(g.session, side, move, refused)) {
    Forfeit(g, side, "played " + GtpVertex(move) + ": " + refused);
    return;
  }
  g.game.transcript += TranscriptSquare(move);
  ++g.ply;
}

// The result: the discs of a finished game, 64 to 0 against a forfeit.
void ScoreGame(GtpGame& g) {
  if (g.game.forfeitSide == 0) {
    // Only a game played to its end says goodbye. After a forfeit the opponent may no longer
    // answer, and waiting for it would cost the grace; StopChild deals with it in both cases.
    AskGtp(g.child, "quit", kOpponentGrace);
    StabilityFeatures discs;
    CountDiscs(g.session.board, discs);
    g.game.blackDiscs = discs.black.Discs;
    g.game.whiteDiscs = discs.white.Discs;
  } else {
    // Black's forfeit gives 0 to 64, White's 64 to 0.
    g.game.blackDiscs = g.game.forfeitSide == kBlack ? 0 : 64;
    g.game.whiteDiscs = 64 - g.game.blackDiscs;
  }
}

}  // namespace

// Games 1 and 2 share pair 0 with the colours swapped, games 3 and 4 share pair 1, and so on.
MatchGame PlayGtpGame(const MatchOptions& options, int number) {
  MatchGame game;
  game.number = number;
  game.ourSide = number % 2 == 1 ? kBlack : kWhite;
  const std::vector<Square> opening = PairOpening(options, (number - 1) / 2);
  // Must come after PairOpening, which may reseed the generator with the pair's seed; in the other
  // order both games of a pair would go on from the same random state.
  SeedRandom(GameSeed(options.seed, number));

  ChildProcess child;
  std::string why;
  if (!StartChild(options.opponent, child, why)) {
    // forfeitSide stays 0, which is how RunGtpMatch tells this from a lost game.
    game.fault = "the opponent cannot be started: " + why;
    return game;
  }
  // Stands in until the greeting brings a usable name.
  game.opponentName = Basename(options.opponent[0]);
  // Declared before the session that uses it, so it is destroyed after the session.
  const std::unique_ptr<Engine> engine = options.makeEngine();
  EngineSession session;
  StartSession(session, *engine);
  GtpGame g{options, game, child, session, engine->Name(), Opponent(game.ourSide), 0, opening, 0};
  session.timeLimit[game.ourSide] = options.minutes * 60.0;
  session.timeLimit[g.theirSide] = OpponentMinutes(options) * 60.0;
  g.theirLimit = session.timeLimit[g.theirSide];

  // A forfeit in the greeting keeps the loop below from running at all; the game is still scored,
  // 64 to 0.
  GreetOpponent(g);
  while (game.forfeitSide == 0 && !GameOver(session.board)) PlayPly(g);
  ScoreGame(g);
  StopChild(child, 1.0);
  game.usedTime[kBlack] = session.usedTime[kBlack];
  game.usedTime[kWhite] = session.usedTime[kWhite];
  return game;
}

double EloFromScore(double score) {
  // Keeps the logarithm finite at 0 and 1, where the result is about -2400 and +2400. A score of
  // 0.75 gives about +191.
  const double s = std::clamp(score, 1e-6, 1 - 1e-6);
  return -400.0 * std::log10(1.0 / s - 1.0);
}

MatchElo EloOfMatch(double points, int games) {
  const double n = std::max(games, 1);
  const double score = std::clamp(points / n, 0.5 / n, 1 - 0.5 / n);
  // The two-sided 95 % point of the normal distribution.
  constexpr double z = 1.96;
  const double z2 = z * z;
  const double centre = (score + z2 / (2 * n)) / (1 + z2 / n);
  const double half = z / (1 + z2 / n) * std::sqrt(score * (1 - score) / n + z2 / (4 * n * n));
  return {EloFromScore(score), EloFromScore(centre - half), EloFromScore(centre + half)};
}

std::string EloText(double elo) {
  const std::string text = FormatSigned(elo, 0);
  // A small difference that rounds to zero would otherwise keep a sign that means nothing.
  return text == "-0" || text == "+0" ? "0" : text;
}

namespace {

// Plays games 1..N, up to `jobs` at a time, each in a process of its own;
// `done` is called in game order.
template <typename Done>
bool PlayGames(const MatchOptions& options, Done done) {
  // One job plays in this process, so nothing has to be encoded or forked. A false answer from
  // `done` stops the games in both branches.
  if (options.jobs <= 1) {
    for (int g = 1; g <= options.games; ++g)
      if (!done(PlayGtpGame(options, g))) return false;
    return true;
  }
  struct Running {
    int game;
    int fd;
    pid_t pid;
    std::string text;
  };
  std::vector<Running> running;
  // Games that ended ahead of an earlier one wait here: if 2 and 3 finish before 1, neither is
  // reported until 1 is.
  std::map<int, MatchGame> finished;
  int next = 1, reported = 1;
  bool ok = true;
  // A fork copies unwritten stdio text along with the process, so the buffers are emptied first to
  // keep it from being printed twice.
  std::fflush(stdout);
  std::fflush(stderr);
  while (ok && (next <= options.games || !running.empty())) {
    while (next <= options.games && static_cast<int>(running.size()) < options.jobs) {
      int fds[2];
      if (pipe(fds) != 0) return false;
      const pid_t pid = fork();
      if (pid < 0) return false;
      if (pid == 0) {
        close(fds[0]);
        const std::string text = EncodeGame(PlayGtpGame(options, next));
        size_t at = 0;
        // A pipe may take only part of the text at a time. If writing fails, the parent receives a
        // cut text, which DecodeGame turns down.
        while (at < text.size()) {
          const ssize_t n = write(fds[1], text.data() + at, text.size() - at);
          if (n <= 0) break;
          at += static_cast<size_t>(n);
        }
        // Leaves without flushing the stdio buffers inherited from the parent and without running
        // its exit handlers.
        _exit(0);
      }
      // The parent's copy of the write end must go before the next fork: while it, or a copy in a
      // later child, stayed open, read would not see the end of the text.
      close(fds[1]);
      running.push_back(Running{next, fds[0], pid, ""});
      ++next;
    }
    std::vector<pollfd> polls;
    for (const Running& r : running) polls.push_back(pollfd{r.fd, POLLIN, 0});
    // A poll cut short by a signal is simply tried again.
    if (poll(polls.data(), polls.size(), -1) < 0) continue;
    for (size_t i = 0; i < polls.size(); ++i) {
      // Any event counts, not just POLLIN: a child that has closed its end may show up as a
      // hang-up alone.
      if (polls[i].revents == 0) continue;
      Running& r = running[i];
      char buffer[4096];
      // A game's text may come in several reads; the end of the pipe, not a line count, marks it
      // complete.
      const ssize_t n = read(r.fd, buffer, sizeof buffer);
      if (n > 0) {
        r.text.append(buffer, static_cast<size_t>(n));
        continue;
      }
      close(r.fd);
      int status = 0;
      // Reaps the child, which would otherwise stay as a zombie for the rest of the match.
      waitpid(r.pid, &status, 0);
      MatchGame game;
      if (!DecodeGame(r.text, game)) {
        game = MatchGame{};
        game.number = r.game;
        game.fault = "the process playing the game ended without a result";
      }
      finished[r.game] = game;
      // Only marked here: erasing inside the loop would shift `running` against `polls`, which are
      // matched by index.
      r.fd = -1;
    }
    running.erase(
        std::remove_if(running.begin(), running.end(), [](const Running& r) { return r.fd < 0; }),
        running.end());
    while (finished.count(reported)) {
      if (!done(finished[reported])) ok = false;
      finished.erase(reported++);
      if (!ok) break;
    }
  }
  // Finds something only when `done` stopped the match early: games still being played are killed,
  // as nobody will read their results.
  for (Running& r : running) {
    kill(r.pid, SIGKILL);
    waitpid(r.pid, nullptr, 0);
    close(r.fd);
  }
  return ok;
}

// A game of the match as a GGF record: the players by colour, the date, the
// clock, the result as scored (":r" when a side forfeited) and the moves,
// the opening marked as given (a listed one also named with its value in
// the comment).
GgfGame MatchGgf(const MatchGame& game, const std::string& black, const std::string& white,
                 const MatchOptions& options, Seconds ourLimit, Seconds theirLimit) {
  GgfGame g;
  g.black = black;
  g.white = white;
  g.date = GgfDate(TodayDate());
  // A negative limit stands for none, and LoadGgfGame then keeps its session's own clocks.
  g.timeLimit = theirLimit == ourLimit ? ourLimit : -1;  // time odds: no one TI
  g.result = GgfResult(game.blackDiscs - game.whiteDiscs) + (game.forfeitSide != 0 ? ":r" : "");
  if (options.openingList.empty()) {
    g.givenPlies = options.openingPlies;
  } else {
    // Looks the opening up again with the list, seed and pair that PairOpening used; the three
    // must stay the same in both places, or the record would name another opening.
    const ListedOpening& opening =
        PickListedOpening(options.openingList, options.seed, (game.number - 1) / 2);
    g.givenPlies = static_cast<int>(opening.moves.size());
    g.comment = "fair opening " + opening.transcript + ", value " + FormatSigned(opening.value, 2) +
                " for the side to move";
  }
  StandardPosition(g.start, g.side);
  Side side = g.side;
  // Two characters a ply. Passes are in the transcript as "pa", so the side simply alternates.
  for (size_t i = 0; i + 1 < game.transcript.size(); i += 2) {
    Square square = kNoMove;
    Seconds unused = -1;
    ParseGgfMove(game.transcript.substr(i, 2), square, unused);
    g.moves.push_back({side, square, -1});
    side = Opponent(side);
  }
  return g;
}

}  // namespace

int RunGtpMatch(const MatchOptions& options) {
  const char* const ourName = options.engineName.c_str();
  std::FILE* gamesFile = nullptr;
  if (!options.gamesFile.empty()) {
    // Appending keeps the games of earlier matches, and opening before the first game reports a
    // bad path before any time is spent.
    gamesFile = std::fopen(options.gamesFile.c_str(), "a");
    if (gamesFile == nullptr) {
      std::fprintf(stderr, "othello-tool: match: cannot write %s\n",
                   ShortenMiddle(options.gamesFile).c_str());
      return 1;
    }
  }
  std::string command;
  for (const std::string& word : options.opponent) command += (command.empty() ? "" : " ") + word;
  std::string minutes = FormatReal(options.minutes, 0, 2) + " minutes a side";
  if (OpponentMinutes(options) != options.minutes)
    minutes = FormatReal(options.minutes, 0, 2) + " minutes for " + ourName + ", " +
              FormatReal(OpponentMinutes(options), 0, 2) + " for the opponent";
  const std::string openings =
      options.openingList.empty()
          ? "random level openings of " + std::to_string(options.openingPlies) + " plies"
          : "fair openings (" + std::to_string(options.openingList.size()) + " in " +
                ShortenMiddle(options.openingListFile) + ")";
  std::printf("%s against '%s': %d games, %s, %s, seed %llu\n", ourName, command.c_str(),
              options.games, minutes.c_str(), openings.c_str(),
              static_cast<unsigned long long>(options.seed));
  std::fflush(stdout);

  int wins = 0, draws = 0, losses = 0, played = 0;
  int ourOverTime = 0, theirOverTime = 0;
  long long discDifference = 0;
  std::string opponentName = Basename(options.opponent[0]);
  bool started = true, written = true;
  // A games file that takes no more (a full disk, /dev/full) ends the match
  // with one line, at the first game it loses.
  auto gamesFileFailed = [&]() {
    std::fprintf(stderr, "othello-tool: match: cannot write %s: %s\n",
                 ShortenMiddle(options.gamesFile).c_str(), std::strerror(errno));
    written = false;
    return false;
  };
  const Seconds ourLimit = options.minutes * 60.0, theirLimit = OpponentMinutes(options) * 60.0;
  PlayGames(options, [&](const MatchGame& game) {
    // No loser means no result: the opponent did not start, or a game's process ended early.
    // Nothing is tallied for it.
    if (!game.fault.empty() && game.forfeitSide == 0) {
      std::fprintf(stderr, "othello-tool: match: game %d: %s\n", game.number, game.fault.c_str());
      started = false;
      return false;
    }
    opponentName = game.opponentName;
    const Side us = game.ourSide;
    const int ours = us == kBlack ? game.blackDiscs : game.whiteDiscs;
    const int theirs = us == kBlack ? game.whiteDiscs : game.blackDiscs;
    ++played;
    if (ours > theirs)
      ++wins;
    else if (ours == theirs)
      ++draws;
    else
      ++losses;
    discDifference += ours - theirs;
    // Adds 1 for a side past its limit, even when the grace saved it from losing.
    ourOverTime += game.usedTime[us] > ourLimit;
    theirOverTime += game.usedTime[Opponent(us)] > theirLimit;
    if (!game.fault.empty()) std::printf("%s\n", game.fault.c_str());
    const std::string black = us == kBlack ? ourName : game.opponentName;
    const std::string white = us == kBlack ? game.opponentName : ourName;
    std::printf("game %d: black %s %d, white %s %d; time black %s s, white %s s\n", game.number,
                black.c_str(), game.blackDiscs, white.c_str(), game.whiteDiscs,
                FormatReal(game.usedTime[kBlack], 0, 2).c_str(),
                FormatReal(game.usedTime[kWhite], 0, 2).c_str());
    std::fflush(stdout);
    if (gamesFile != nullptr) {
      const std::string line =
          GamesFileLine(MatchGgf(game, black, white, options, ourLimit, theirLimit));
      // Cleared so that the message tells of this write and not of an older failure. The flush
      // brings a full disk to light at this game and leaves its line on disk if the match is cut
      // short.
      errno = 0;
      if (std::fwrite(line.data(), 1, line.size(), gamesFile) != line.size() ||
          std::fflush(gamesFile) != 0)
        return gamesFileFailed();
    }
    return true;
  });
  if (gamesFile != nullptr) {
    errno = 0;
    // Closing can fail too, but a failure already reported is not said twice.
    if (std::fclose(gamesFile) != 0 && written) gamesFileFailed();
  }
  if (!started || !written) return 1;

  const double n = played;
  // A draw is half a point: 6 wins, 2 draws and 2 losses make 7 of 10, 70 %, about +147 Elo.
  const double score = (wins + 0.5 * draws) / n;
  const MatchElo elo = EloOfMatch(wins + 0.5 * draws, played);
  std::printf(
      "%s: wins %d, draws %d, losses %d; score %s of %d (%s %%); mean disc difference %s; "
      "Elo %s (95 %% interval %s to %s); over the time limit: %s %d, %s %d\n",
      ourName, wins, draws, losses, FormatReal(wins + 0.5 * draws, 0, 1).c_str(), played,
      FormatReal(100.0 * score, 0, 1).c_str(),
      FormatSigned(static_cast<double>(discDifference) / n, 2).c_str(), EloText(elo.elo).c_str(),
      EloText(elo.low).c_str(), EloText(elo.high).c_str(), ourName, ourOverTime,
      opponentName.c_str(), theirOverTime);
  return 0;
}

}  // namespace orv

// othello-tool analyze: a tournament move record replayed and reviewed (see
// review/review.h), the review printed; optionally the value graph as PNG,
// the game as a transcript line and as a GGF record.

#include <cstdio>
#include <string>
#include <vector>

#include "board/board.h"
#include "game/tournament_files.h"
#include "orvan_program.h"
#include "orvex_program.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/format.h"
#include "platform/runtime_error.h"
#include "records/game_input.h"
#include "records/ggf.h"
#include "records/record_text.h"
#include "review/page.h"
#include "review/plot.h"
#include "review/review.h"
#include "tool_book.h"
#include "tool_common.h"

namespace orv::tool {
using namespace orv::review;
namespace {

constexpr int kDefaultExactEmpties = 20;
// With this many threads the plies share out so well that the exact phase
// from 22 empty squares takes about the time one thread takes from 20.
constexpr int kDeepExactThreads = 8;
constexpr int kDeepExactEmpties = 22;
// The midgame's depth: a whole game's review with the exact phase from 20
// empty squares in well under 10 s on one core.
constexpr int kDefaultDepth = 10;
constexpr int kMaxDepth = 30;
// Beyond this many empty squares an exact solve takes hours.
constexpr int kMaxExactEmpties = 30;

// The page lists the moves that lost this many discs or more.
constexpr int kDefaultMistakeDiscs = 2;

// The exit status when an output file fails after the work (a full disk).
constexpr int kOutputFailed = 1;

// Where a value came from: the book's search or the review's own.
std::string Source(bool fromBook, int depth) {
  return std::string(fromBook ? " (book, depth " : " (depth ") + std::to_string(depth) + ")";
}

// A midgame ply's analysis in the summary.
std::string MidgameText(const PlyReview& r) {
  const std::string best = "best " + SquareName(r.best) + " " + FormatDiscs(r.bestValue);
  const std::string played = "played " + FormatDiscs(r.playedValue);
  if (r.given) {
    const char* kind = r.bookMove   ? "given, book: "
                       : r.leftBook ? "given, left the book: "
                                    : "given: ";
    return kind + best + ", " + played;
  }
  const std::string lost = ", lost " + std::to_string(r.lost);
  if (r.bookMove)
    return "book: " + best + ", " + played + lost + ", depth " + std::to_string(r.bestDepth) +
           (r.playedDepth == r.bestDepth ? "" : " (played " + std::to_string(r.playedDepth) + ")");
  if (r.leftBook)
    return "left the book: " + best + Source(true, r.bestDepth) + ", " + played +
           Source(r.playedFromBook, r.playedDepth) + lost;
  return "search: " + best + ", " + played + lost + ", depth " + std::to_string(r.depth);
}

void PrintReview(const GameReview& review) {
  const MoveRecord& record = review.record;
  std::printf("%s\n", Visible(record.title, record.title.size()).c_str());
  if (record.typedStart)
    std::printf("start: typed-in position, %s to move\n", SideName(record.firstSide));
  std::printf("ply side  move  logged        analysis\n");
  for (const PlyReview& r : review.plies) {
    std::string logged = "-";
    if (r.move != kNoMove && review.info.format == "move record" &&
        (review.programSide == 0 || review.programSide == r.side))
      logged = FormatReal(r.logged, 0, 6);
    std::string analysis;
    if (r.move == kNoMove) {
      analysis = "pass";
    } else if (r.exact && !r.given) {
      analysis = "exact: best " + SquareName(r.best) + " " + FormatSigned(r.bestValue, 0) +
                 ", played " + FormatSigned(r.playedValue, 0) + ", lost " + std::to_string(r.lost);
    } else {
      analysis = MidgameText(r);
    }
    std::printf("%3d %-5s %-5s %-13s %s\n", r.number, SideName(r.side),
                r.move == kNoMove ? "pass" : SquareName(r.move).c_str(), logged.c_str(),
                analysis.c_str());
  }

  StabilityFeatures discs;
  CountDiscs(review.finalBoard, discs);
  const int plies = static_cast<int>(review.plies.size());
  if (review.finished)
    std::printf("\nresult: black %d : white %d (black %s)\n", discs.black.Discs, discs.white.Discs,
                FormatSigned(review.finalScore, 0).c_str());
  else
    std::printf(
        "\nresult: none, the game is unfinished after ply %d: black %d : white %d on the "
        "board, %s to move\n",
        plies, discs.black.Discs, discs.white.Discs, SideName(review.toMove));
  if (review.info.noResultLine)
    std::printf("record: no result line, it ends after ply %d\n", plies);
  if (!review.exactFrom) {
    std::printf("exact phase: none\n");
  } else {
    std::printf("exact phase: from ply %d (%d empty squares)\n", review.exactFrom,
                review.plies[review.exactFrom - 1].empties);
  }
  const std::string book = BookSummary(review);
  if (!book.empty()) std::printf("%s\n", book.c_str());
  for (Side s : {kBlack, kWhite}) {
    int lost = 0;
    std::string moves;
    for (const PlyReview& r : review.plies) {
      if (r.move == kNoMove || r.side != s || r.given || r.lost == 0) continue;
      lost += r.lost;
      moves += ' ';
      moves += std::to_string(r.number);
      moves += '.';
      moves += SquareName(r.move);
      moves += " (";
      moves += std::to_string(r.lost);
      moves += ')';
    }
    std::printf("%s lost %d discs%s%s\n", SideName(s), lost, moves.empty() ? "" : ":",
                moves.c_str());
  }
  // An unfinished game has no result to be fixed.
  if (!review.finished) return;
  if (review.fixedFrom > plies || review.plies[review.fixedFrom - 1].move == kNoMove) {
    std::printf("result fixed: only by the last move\n");
  } else {
    std::printf("result fixed: from ply %d\n", review.fixedFrom);
  }
}

// ---- Exports -------------------------------------------------------------------

// The moves, with the two passes that end the game left out.
std::vector<const PlyReview*> PlayedPlies(const GameReview& review) {
  std::vector<const PlyReview*> plies;
  for (int i = 0; i < PlayedPlyCount(review); ++i) plies.push_back(&review.plies[i]);
  return plies;
}

void PrintTranscript(const GameReview& review) {
  std::string line;
  for (const PlyReview* r : PlayedPlies(review)) line += TranscriptSquare(r->move);
  std::printf("%s\n", line.c_str());
}

void PrintGgf(const GameReview& review) {
  const MoveRecord& record = review.record;
  GgfGame game;
  game.black = review.info.black;
  game.white = review.info.white;
  game.date = review.info.date;
  game.givenPlies = review.info.givenPlies;
  if (review.finished) game.result = GgfResult(review.finalScore);  // none for an unfinished game
  game.comment = BookSummary(review);                               // empty without the book
  RecordStart(record, game.start, game.side);
  for (const PlyReview* r : PlayedPlies(review)) game.moves.push_back({r->side, r->move, -1});
  std::printf("%s\n", GgfRecord(game).c_str());
}

int RunAnalyze(int argc, char** argv) {
  // A time a ply searches as deep as the time allows.
  if (HasOption(argc, argv, "seconds")) RefuseIgnoredOption(argc, argv, "depth", "with --seconds");
  ReviewLimits limits;
  limits.threads = TakeThreads(argc, argv, CoreCount());
  const int exactDefault =
      limits.threads >= kDeepExactThreads ? kDeepExactEmpties : kDefaultExactEmpties;
  limits.exactEmpties =
      static_cast<int>(TakeIntOption(argc, argv, "exact", exactDefault, 0, kMaxExactEmpties));
  limits.depth = static_cast<int>(TakeIntOption(argc, argv, "depth", kDefaultDepth, 1, kMaxDepth));
  limits.seconds = TakeRealOption(argc, argv, "seconds", 0, 0.001, 100000);
  const std::string png = TakeFileOption(argc, argv, "png");
  const std::string html = TakeFileOption(argc, argv, "html");
  if (html.empty() && png.empty())
    RefuseIgnoredOption(argc, argv, "mistakes", "without --html or --png");
  const int minLost =
      static_cast<int>(TakeIntOption(argc, argv, "mistakes", kDefaultMistakeDiscs, 1, 128));
  const int gameNumber = static_cast<int>(TakeIntOption(argc, argv, "game", 0, 1, 1000000));
  const bool transcript = TakeFlag(argc, argv, "transcript");
  const bool ggf = TakeFlag(argc, argv, "ggf");
  const learned::LearnedEval& eval = TakeLearnedEval(argc, argv);
  // The review reads the book; it plays nothing from it.
  RefuseIgnoredOption(argc, argv, "book-randomness", "in a review");
  const analysis_engine::BookPlay book = TakeBookPlay(argc, argv, true, 0);
  limits.book = book.book.get();
  if (argc < 2)
    BadArguments(
        "analyze: missing FILE (a move record such as p7.txt, GGF, a transcript or a "
        "match's games file)");
  const std::string file = argv[1];
  ExpectNoMoreArguments(argc, argv, 2);

  // A file that cannot be read (missing, a directory, a device that never
  // ends, unreadable) is an argument error here, not the programs' run-time
  // error.
  MoveRecord record;
  GameInfo info;
  std::string error;
  bool ok = false;
  ThrowOnRunTimeError(true);
  try {
    if (!IsPlainFile(file)) {
      error = ShortenMiddle(file) + ": no such file (a game file is a plain file)";
    } else if (!FileCanBeOpened(file)) {
      error = ShortenMiddle(file) + ": cannot be opened";
    } else {
      ok = ReadGameFile(file, gameNumber, record, info, error);
    }
  } catch (const RunTimeFailure&) {
    error = ShortenMiddle(file) + ": cannot be read";
  }
  ThrowOnRunTimeError(false);
  if (!ok) BadArguments(error);

  if (!png.empty()) ExpectWritableFile("analyze", png);
  if (!html.empty()) ExpectWritableFile("analyze", html);

  if (!html.empty()) limits.detailedMistakes = minLost;
  GameReview review;
  if (!ReviewGame(record, info, limits, eval, StandardErrorIsTerminal(), review, error))
    BadArguments(error);
  review.programSide = ProgramSide(record.title, {kOrvexProgram.name, kOrvanProgram.name});
  PrintReview(review);
  if (transcript) PrintTranscript(review);
  if (ggf) PrintGgf(review);
  if (!png.empty() && !WriteValueGraph(review, minLost, png, error)) {
    std::fflush(stdout);
    std::fprintf(stderr, "othello-tool: %s\n", CannotWrite("analyze", png, error).c_str());
    return kOutputFailed;
  }
  if (!html.empty()) {
    if (!WriteReviewPage(review, minLost, html, error)) {
      std::fflush(stdout);
      std::fprintf(stderr, "othello-tool: %s\n", CannotWrite("analyze", html, error).c_str());
      return kOutputFailed;
    }
  }
  return 0;
}

const ToolRegistrar analyzeCommand(
    {"analyze",
     "analyze FILE [--game N] [--exact E] [--depth D] [--seconds S] [--weights FILE] [--png "
     "GRAPH.png] [--html PAGE.html] [--mistakes D] [--transcript] [--ggf] [--book on|off|FILE] "
     "[--threads N]",
     "replays a game (a move record p<round>.txt, GGF, a transcript f5d6...; game N of a GGF file "
     "or a match's games file) and reviews every ply in discs: the last E (20; 22 on 8 threads or "
     "more) empty squares exactly, before that the analysis engine's search over the learned "
     "evaluation to depth D (10) or for S seconds a ply; the midgame plies the opening book knows "
     "(on: "
     "the shipped orv-book.bin, or FILE) by its values, its moves marked and each side's leaving "
     "move judged by the book's best; a summary, optionally a value graph, a "
     "review page (board, graph, moves, the mistakes of D (2) discs or more with their lines and "
     "alternatives), the transcript and a GGF record; the plies shared among N threads (all "
     "cores), the results those of one",
     RunAnalyze});

}  // namespace
}  // namespace orv::tool

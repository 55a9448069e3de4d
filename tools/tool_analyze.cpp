// othello-tool analyze: a tournament move record replayed and reviewed. The
// ending (at most --exact empty squares) by the analysis solver, exactly;
// before that the analysis engine's search over the learned evaluation to
// --depth (or for --seconds a ply), in discs. Optionally a value graph as
// PNG, the game as a transcript line and as a GGF record.

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "analysis/exact_solver.h"
#include "analysis_engine/analysis_engine.h"
#include "board/bitboard.h"
#include "board/board.h"
#include "engine/engine_contract.h"
#include "eval/eval.h"
#include "game/tournament_files.h"
#include "learned/learned_eval.h"
#include "orvan_program.h"
#include "orvex_program.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/format.h"
#include "platform/framebuffer.h"
#include "platform/random.h"
#include "platform/runtime_error.h"
#include "platform/search_log.h"
#include "protocol/protocol_text.h"
#include "tool_common.h"

namespace orv::tool {
namespace {

constexpr int kDefaultExactEmpties = 20;
// The midgame's depth: a whole game's review with the exact phase from 20
// empty squares in well under 10 s on one core.
constexpr int kDefaultDepth = 10;
constexpr int kMaxDepth = 30;
// Beyond this many empty squares an exact solve takes hours.
constexpr int kMaxExactEmpties = 30;

// What the review found for one ply.
struct PlyReview {
  int number = 0;          // 1, 2, ... in the line finally played
  Side side = kBlack;      // the side that moved (or passed)
  Square move;             // (0, 0) a pass
  double logged = 0;       // the value in the move record
  int empties = 0;         // empty squares before the ply
  bool exact = false;      // reviewed by the exact solver
  Square best;             // the analysis' best move
  double bestValue = 0;    // for the side that moved, in discs
  double playedValue = 0;  // of the move played, likewise
  int depth = 0;           // midgame: the depth both were searched to
  int lost = 0;            // discs the move played gave away (midgame: rounded)
};

struct GameReview {
  MoveRecord record;
  int programSide = 0;  // 1 or 2 when the title names the program's side, else 0
  std::vector<PlyReview> plies;
  Board finalBoard;
  int finalScore = 0;  // FinalScore for black at the end
  int exactFrom = 0;   // first ply of the exact phase, 0 without one
  int fixedFrom = 0;   // first ply from which the final result no longer changed, 0 unknown
};

const char* SideName(Side s) { return s == kBlack ? "black" : "white"; }

[[noreturn]] void BrokenRecord(const MoveRecord& record, int line, const std::string& what) {
  BadArguments(ShortenMiddle(record.fileName) + ":" + std::to_string(line) + ": " + what);
}

// The program's side from the match title "black - white": the side whose
// name is one of the programs'.
int ProgramSide(const std::string& title) {
  const size_t dash = title.find(" - ");
  if (dash == std::string::npos) return 0;
  auto isProgram = [](const std::string& name) {
    return name == kOrvexProgram.name || name == kOrvanProgram.name;
  };
  const bool black = isProgram(title.substr(0, dash)), white = isProgram(title.substr(dash + 3));
  return black == white ? 0 : black ? kBlack : kWhite;
}

// How the midgame plies are searched: to a depth, or for a time a ply.
struct MidgameLimits {
  int depth = kDefaultDepth;
  Seconds seconds = 0;  // > 0: the time for the best move's search instead
};

// The analysis engine's best move and value at the ply and the played move's
// value at the same depth, in discs.
void ReviewMidgamePly(analysis_engine::AnalysisEngine& engine, const Board& board, Side side,
                      const MidgameLimits& limits, PlyReview& r) {
  const BitPosition p = ToBits(board, side);
  analysis_engine::SearchLimits search;
  search.maxDepth = limits.depth;
  if (limits.seconds > 0) {
    search.maxDepth = analysis_engine::kFullDepth;
    search.softSeconds = limits.seconds / 2;
    search.hardSeconds = limits.seconds;
  }
  const analysis_engine::SearchResult best =
      analysis_engine::SearchPosition(engine, p.own, p.opp, search);
  r.best = SquareOf(best.move);
  r.depth = best.depth;
  r.bestValue = learned::ToDiscs(best.value);
  const int x = Offset(r.move.column, r.move.row);
  uint64_t nodes = 0;
  const int played =
      x == best.move ? best.value
                     : analysis_engine::SearchMoveValue(engine, p.own, p.opp, x, best.depth, nodes);
  r.playedValue = learned::ToDiscs(played);
  r.lost = std::max(0, static_cast<int>(std::lround(r.bestValue - r.playedValue)));
}

// Replays the record, checking every ply against the rules, and reviews it.
GameReview ReviewGame(const MoveRecord& record, int exactEmpties, const MidgameLimits& limits,
                      const learned::LearnedEval& eval, bool progress) {
  GameReview review;
  review.record = record;
  review.programSide = ProgramSide(record.title);
  analysis::ExactSolver solver;
  analysis::InitExactSolver(solver);
  solver.eval = &eval;
  static analysis_engine::AnalysisEngine engine;
  analysis_engine::InitAnalysisEngine(engine, eval);
  SeedRandom(1);

  Board board;
  Side side;
  RecordStart(record, board, side);
  const int total = static_cast<int>(record.plies.size());
  for (int i = 0; i < total; ++i) {
    const RecordedPly& ply = record.plies[i];
    if (progress) std::fprintf(stderr, "\rply %d of %d ", i + 1, total);
    PlyReview r;
    r.number = i + 1;
    r.side = side;
    r.move = ply.move;
    r.logged = ply.value;
    const BitPosition p = ToBits(board, side);
    r.empties = 64 - PopCount(p.own | p.opp);
    const Bits legal = LegalMoves(p.own, p.opp);
    if (ply.move == kNoMove) {
      if (legal)
        BrokenRecord(record, ply.line,
                     std::string("a pass while ") + SideName(side) + " has a legal move");
    } else {
      if (!(legal & SquareBit(Offset(ply.move.column, ply.move.row))))
        BrokenRecord(record, ply.line,
                     SquareName(ply.move) + " is not a legal move for " + SideName(side));
      r.exact = r.empties <= exactEmpties;
      if (r.exact) {
        if (!review.exactFrom) review.exactFrom = r.number;
        const analysis::ExactResult best = analysis::SolveExact(solver, board, side);
        r.best = best.move;
        r.bestValue = best.value;
        const int played = analysis::ExactMoveValue(solver, board, side, ply.move);
        r.playedValue = played;
        r.lost = best.value - played;
      } else {
        ReviewMidgamePly(engine, board, side, limits, r);
      }
      uint8_t ok = 0;
      PlayMove(board, ply.move.column, ply.move.row, side, board, ok);
    }
    review.plies.push_back(r);
    side = Opponent(side);
  }
  if (progress) std::fprintf(stderr, "\r%*s\r", 24, "");

  StabilityFeatures counts;
  CountDiscs(board, counts);
  if (counts.black.Discs != record.blackDiscs || counts.white.Discs != record.whiteDiscs)
    BrokenRecord(record, record.resultLineNumber,
                 "the result " + std::to_string(record.blackDiscs) + " : " +
                     std::to_string(record.whiteDiscs) + " is not the game's " +
                     std::to_string(counts.black.Discs) + " : " +
                     std::to_string(counts.white.Discs));
  review.finalBoard = board;
  review.finalScore = FinalScore(counts.black.Discs, counts.white.Discs);

  // The result stood fixed from the ply after the last move that gave discs
  // away (a pass changes nothing; a midgame move loses what its search says,
  // to the nearest disc).
  review.fixedFrom = 1;
  for (const PlyReview& r : review.plies)
    if (r.move != kNoMove && r.lost > 0) review.fixedFrom = r.number + 1;
  return review;
}

void PrintReview(const GameReview& review) {
  const MoveRecord& record = review.record;
  std::printf("%s\n", Visible(record.title, record.title.size()).c_str());
  if (record.typedStart)
    std::printf("start: typed-in position, %s to move\n", SideName(record.firstSide));
  std::printf("ply side  move  logged        analysis\n");
  for (const PlyReview& r : review.plies) {
    std::string logged = "-";
    if (r.move != kNoMove && (review.programSide == 0 || review.programSide == r.side))
      logged = FormatReal(r.logged, 0, 6);
    std::string analysis;
    if (r.move == kNoMove) {
      analysis = "pass";
    } else if (r.exact) {
      analysis = "exact: best " + SquareName(r.best) + " " + FormatSigned(r.bestValue, 0) +
                 ", played " + FormatSigned(r.playedValue, 0) + ", lost " + std::to_string(r.lost);
    } else {
      analysis = "search: best " + SquareName(r.best) + " " + FormatDiscs(r.bestValue) +
                 ", played " + FormatDiscs(r.playedValue) + ", lost " + std::to_string(r.lost) +
                 ", depth " + std::to_string(r.depth);
    }
    std::printf("%3d %-5s %-5s %-13s %s\n", r.number, SideName(r.side),
                r.move == kNoMove ? "pass" : SquareName(r.move).c_str(), logged.c_str(),
                analysis.c_str());
  }

  std::printf("\nresult: black %d : white %d (black %s)\n", record.blackDiscs, record.whiteDiscs,
              FormatSigned(review.finalScore, 0).c_str());
  if (!review.exactFrom) {
    std::printf("exact phase: none\n");
  } else {
    std::printf("exact phase: from ply %d (%d empty squares)\n", review.exactFrom,
                review.plies[review.exactFrom - 1].empties);
  }
  for (Side s : {kBlack, kWhite}) {
    int lost = 0;
    std::string moves;
    for (const PlyReview& r : review.plies) {
      if (r.move == kNoMove || r.side != s || r.lost == 0) continue;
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
  if (review.fixedFrom > static_cast<int>(review.plies.size()) ||
      review.plies[review.fixedFrom - 1].move == kNoMove) {
    std::printf("result fixed: only by the last move\n");
  } else {
    std::printf("result fixed: from ply %d\n", review.fixedFrom);
  }
}

// ---- Exports -------------------------------------------------------------------

// The moves, with the two passes that end the game left out.
std::vector<const PlyReview*> PlayedPlies(const GameReview& review) {
  std::vector<const PlyReview*> plies;
  for (const PlyReview& r : review.plies) plies.push_back(&r);
  while (!plies.empty() && plies.back()->move == kNoMove) plies.pop_back();
  return plies;
}

void PrintTranscript(const GameReview& review) {
  std::string line;
  for (const PlyReview* r : PlayedPlies(review)) line += TranscriptSquare(r->move);
  std::printf("%s\n", line.c_str());
}

// GGF keeps ']' and '\' out of its values; control bytes (a NUL would cut
// the line) become blanks too.
std::string GgfText(const std::string& text) {
  std::string out;
  for (char c : text)
    out += (c == ']' || c == '\\' || c == '[' || std::iscntrl(static_cast<unsigned char>(c))) ? ' '
                                                                                              : c;
  return out;
}

void PrintGgf(const GameReview& review) {
  const MoveRecord& record = review.record;
  std::string black = record.title, white;
  const size_t dash = record.title.find(" - ");
  if (dash != std::string::npos) {
    black = record.title.substr(0, dash);
    white = record.title.substr(dash + 3);
  }
  Board start;
  Side side;
  RecordStart(record, start, side);
  std::string board = "8 ";
  for (int r = 1; r <= 8; ++r)
    for (int c = 1; c <= 8; ++c) {
      const Cell cell = start.at(c, r);
      board += cell == kBlack ? '*' : cell == kWhite ? 'O' : '-';
    }
  board += side == kBlack ? " *" : " O";
  std::string ggf = "(;GM[Othello]PB[" + GgfText(black) + "]PW[" + GgfText(white) + "]RE[" +
                    FormatSigned(review.finalScore, 0) + ".00]TY[8]BO[" + board + "]";
  for (const PlyReview* r : PlayedPlies(review))
    ggf += std::string(r->side == kBlack ? "B[" : "W[") +
           (r->move == kNoMove ? "PA" : TranscriptSquare(r->move)) + "]";
  std::printf("%s;)\n", ggf.c_str());
}

// ---- Value graph ------------------------------------------------------------------

// The value for black after each ply (point 0: the start), in discs.
std::vector<double> BlackValues(const GameReview& review) {
  std::vector<double> values;
  double last = 0;
  for (const PlyReview& r : review.plies) {
    if (values.empty()) {
      last = r.move == kNoMove ? 0 : (r.side == kBlack ? r.bestValue : -r.bestValue);
      values.push_back(last);
    }
    if (r.move != kNoMove) last = r.side == kBlack ? r.playedValue : -r.playedValue;
    values.push_back(last);
  }
  if (values.empty()) values.push_back(review.finalScore);
  return values;
}

void DrawValueGraph(const GameReview& review, const std::string& path) {
  const std::vector<double> values = BlackValues(review);
  const int plies = std::max<int>(1, static_cast<int>(values.size()) - 1);
  double extent = 8;
  for (double v : values) extent = std::max(extent, std::fabs(v));
  const int range = std::min(64, (static_cast<int>(std::ceil(extent)) + 7) / 8 * 8);

  constexpr int left = 64, right = 616, top = 40, bottom = 424;
  auto xOf = [&](int ply) { return left + ply * (right - left) / plies; };
  auto yOf = [&](double v) {
    v = std::clamp(v, -static_cast<double>(range), static_cast<double>(range));
    return static_cast<int>(std::lround((top + bottom) / 2.0 - v * (bottom - top) / (2.0 * range)));
  };

  screen.background = 15;
  ClearScreen();
  SetFillStyle(FillStyle::Solid);
  SetTextSize(1);
  if (review.exactFrom) {  // the exact phase shaded
    SetColour(7);
    FillBar(xOf(review.exactFrom - 1), top, right, bottom);
    SetColour(0);
    DrawText(xOf(review.exactFrom - 1) + 4, top - 10, "exact");
  }
  for (int k = -4; k <= 4; ++k) {  // value grid and labels
    const int v = k * range / 4, y = yOf(v);
    SetColour(k == 0 ? 0 : 8);
    DrawLine(left, y, right, y);
    SetColour(0);
    const std::string label = FormatSigned(v, 0);
    DrawText(left - 8 - 8 * static_cast<int>(label.size()), y - 4, label);
  }
  const int step = plies <= 20 ? 2 : 10;
  for (int ply = 0; ply <= plies; ply += step) {  // ply ticks and labels
    SetColour(0);
    DrawLine(xOf(ply), bottom, xOf(ply), bottom + 4);
    const std::string label = std::to_string(ply);
    DrawText(xOf(ply) - 4 * static_cast<int>(label.size()), bottom + 8, label);
  }
  DrawLine(left, top, left, bottom);
  DrawLine(left, bottom, right, bottom);
  DrawText(left, 12, "value for black (discs): " + review.record.title);
  DrawText((left + right) / 2 - 12, bottom + 24, "ply");

  SetColour(1);
  for (size_t i = 1; i < values.size(); ++i) {
    DrawLine(xOf(static_cast<int>(i) - 1), yOf(values[i - 1]), xOf(static_cast<int>(i)),
             yOf(values[i]));
  }
  SetColour(4);
  for (size_t i = 0; i < values.size(); ++i)
    FillCircle(xOf(static_cast<int>(i)), yOf(values[i]), 2);
  if (!WriteScreenPng(screen, path)) std::exit(2);
}

int RunAnalyze(int argc, char** argv) {
  const int exactEmpties = static_cast<int>(
      TakeIntOption(argc, argv, "exact", kDefaultExactEmpties, 0, kMaxExactEmpties));
  MidgameLimits limits;
  limits.depth = static_cast<int>(TakeIntOption(argc, argv, "depth", kDefaultDepth, 1, kMaxDepth));
  limits.seconds = TakeRealOption(argc, argv, "seconds", 0, 0.001, 100000);
  const std::string png = TakeTextOption(argc, argv, "png", "");
  const bool transcript = TakeFlag(argc, argv, "transcript");
  const bool ggf = TakeFlag(argc, argv, "ggf");
  const learned::LearnedEval& eval = TakeLearnedEval(argc, argv);
  if (argc < 2) BadArguments("analyze: missing FILE (a move record such as p7.txt)");
  const std::string file = argv[1];
  ExpectNoMoreArguments(argc, argv, 2);

  // A file that cannot be read (missing, a directory, a device that never
  // ends, unreadable) is an argument error here, not the programs' run-time
  // error.
  MoveRecord record;
  std::string error;
  bool ok = false;
  ThrowOnRunTimeError(true);
  try {
    if (!IsPlainFile(file)) {
      error = ShortenMiddle(file) + ": no such file (a move record is a plain file)";
    } else if (!FileCanBeOpened(file)) {
      error = ShortenMiddle(file) + ": cannot be opened";
    } else {
      ok = ReadMoveRecord(file, record, error);
    }
  } catch (const RunTimeFailure&) {
    error = ShortenMiddle(file) + ": cannot be read";
  }
  ThrowOnRunTimeError(false);
  if (!ok) BadArguments(error);

  const GameReview review =
      ReviewGame(record, exactEmpties, limits, eval, StandardErrorIsTerminal());
  PrintReview(review);
  if (transcript) PrintTranscript(review);
  if (ggf) PrintGgf(review);
  if (!png.empty()) DrawValueGraph(review, png);
  return 0;
}

const ToolRegistrar analyzeCommand(
    {"analyze",
     "analyze FILE [--exact E] [--depth D] [--seconds S] [--weights FILE] [--png GRAPH.png] "
     "[--transcript] [--ggf]",
     "replays a move record (p<round>.txt) and reviews every ply in discs: the last E (20) empty "
     "squares exactly, before that the analysis engine's search over the learned evaluation to "
     "depth D (10) or for S seconds a ply; a summary, optionally a value graph, the transcript "
     "and a GGF record",
     RunAnalyze});

}  // namespace
}  // namespace orv::tool

// The learned evaluation's pipeline and its use from the command line:
// datagen (positions played and labelled), train (the fit, into a weights
// file), estimate (the evaluation or a shallow search over it).
//
// A data file has one labelled position a line: the discs of the side to
// move and of the opponent as 16 hexadecimal digits each (bit index = board
// offset), and the value in discs for the side to move.

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "analysis/exact_solver.h"
#include "board/bitboard.h"
#include "learned/learned_eval.h"
#include "learned/learned_search.h"
#include "learned/training.h"
#include "platform/clock.h"
#include "platform/format.h"
#include "tool_common.h"

namespace orv::tool {
namespace {

using learned::LabelledPosition;

// ---- Random numbers of the pipeline: one stream per game --------------------

struct SplitMix {
  uint64_t state;
  uint64_t Next() {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  int Below(int k) { return static_cast<int>(Next() % static_cast<uint64_t>(k)); }
  double Unit() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }
};

// ---- Progress on a terminal ---------------------------------------------------

std::string Duration(double seconds) {
  const long s = std::lround(std::max(0.0, seconds));
  char text[32];
  if (s >= 3600)
    std::snprintf(text, sizeof text, "%ldh%02ldm", s / 3600, s / 60 % 60);
  else
    std::snprintf(text, sizeof text, "%ldm%02lds", s / 60, s % 60);
  return text;
}

// "[#####.....] 1234/5000 positions  12.3/s  left 5m03s" on standard error,
// redrawn in place; nothing when standard error is no terminal.
void ShowProgress(size_t done, size_t total, double elapsed, bool last) {
  if (!isatty(STDERR_FILENO)) return;
  constexpr int kWidth = 30;
  const int filled = total ? static_cast<int>(kWidth * done / total) : kWidth;
  const double rate = elapsed > 0 ? done / elapsed : 0;
  const double left = rate > 0 ? (total - done) / rate : 0;
  std::fprintf(stderr, "\r[%s%s] %zu/%zu positions  %.1f/s  left %s ",
               std::string(filled, '#').c_str(), std::string(kWidth - filled, '.').c_str(), done,
               total, rate, Duration(left).c_str());
  if (last) std::fprintf(stderr, "\n");
  std::fflush(stderr);
}

// ---- Data files ----------------------------------------------------------------

std::string FormatLabelled(Bits own, Bits opp, double value) {
  char line[64];
  std::snprintf(line, sizeof line, "%016" PRIx64 " %016" PRIx64 " %.2f\n", own, opp, value);
  return line;
}

// Reads every labelled position of `path`; a line that is not one ends the
// tool with the file and line number.
void ReadData(const std::string& path, std::vector<LabelledPosition>& out) {
  std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "r"), std::fclose);
  if (!f) BadArguments(path + ": cannot be read");
  char line[128];
  long number = 0;
  while (std::fgets(line, sizeof line, f.get())) {
    ++number;
    unsigned long long own, opp;
    float value;
    char rest;
    if (std::sscanf(line, "%16llx %16llx %f %c", &own, &opp, &value, &rest) != 3 || (own & opp) ||
        !std::isfinite(value) || std::fabs(value) > 64)
      BadArguments(path + ":" + std::to_string(number) + ": not a labelled position");
    out.push_back({own, opp, value});
  }
  if (std::ferror(f.get())) BadArguments(path + ": read error");
}

// Writes `text` to `path` whole or not at all: into a temporary file beside
// it, renamed at the end, so an interrupted run leaves no half chunk.
void WriteWhole(const std::string& path, const std::string& text) {
  const std::string temporary = path + ".part";
  std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(temporary.c_str(), "w"), std::fclose);
  if (!f) BadArguments(path + ": cannot be written");
  const bool ok = std::fwrite(text.data(), 1, text.size(), f.get()) == text.size() &&
                  std::fflush(f.get()) == 0 && fsync(fileno(f.get())) == 0;
  if (!ok || std::fclose(f.release()) != 0) BadArguments(path + ": cannot be written");
  std::error_code ec;
  std::filesystem::rename(temporary, path, ec);
  if (ec) BadArguments(path + ": cannot be written");
}

// ---- datagen ---------------------------------------------------------------------

struct DatagenOptions {
  uint64_t seed = 1;
  long long firstGame = 0, games = 10;
  int lowEmpties = 14, highEmpties = 20;
  int perGame = 1;
  int playDepth = 2;
  double noise = 2;  // discs of uniform noise on each root move of the players
  int randomPliesLow = 2, randomPliesHigh = 10;
  bool exact = true;
  int labelDepth = 4;
  const learned::LearnedEval* eval = nullptr;      // labels and the solver's ordering
  const learned::LearnedEval* playEval = nullptr;  // the players
};

// One game from a random opening, played by a noisy shallow search; returns
// the labelled positions sampled from it.
std::vector<std::string> PlayAndLabel(const DatagenOptions& o, long long game,
                                      analysis::ExactSolver& solver) {
  SplitMix rng{o.seed * 0x2545F4914F6CDD1Dull ^
               static_cast<uint64_t>(game) * 0x9E3779B97F4A7C15ull};
  Bits own = SquareBit(Offset(5, 4)) | SquareBit(Offset(4, 5));  // black to move
  Bits opp = SquareBit(Offset(4, 4)) | SquareBit(Offset(5, 5));
  const int randomPlies = o.randomPliesLow + rng.Below(o.randomPliesHigh - o.randomPliesLow + 1);
  struct Sample {
    Bits own, opp;
  };
  std::vector<Sample> candidates;
  for (int ply = 0;; ++ply) {
    const int empties = PopCount(~(own | opp));
    Bits legal = LegalMoves(own, opp);
    if (!legal) {
      if (!LegalMoves(opp, own)) break;
      std::swap(own, opp);
      continue;
    }
    if (empties >= o.lowEmpties && empties <= o.highEmpties) candidates.push_back({own, opp});
    if (empties <= o.lowEmpties) break;
    int square;
    if (ply < randomPlies) {
      int k = rng.Below(PopCount(legal));
      while (k--) legal &= legal - 1;
      square = LowestSquare(legal);
    } else {
      double best = -1e9;
      square = LowestSquare(legal);
      for (; legal; legal &= legal - 1) {
        const int x = LowestSquare(legal);
        const Bits f = Flips(own, opp, x);
        uint64_t nodes = 0;
        const int v =
            -learned::SearchValue(*o.playEval, opp ^ f, own | f | SquareBit(x), o.playDepth - 1,
                                  -learned::kEvalLimit - 1, learned::kEvalLimit + 1, nodes);
        const double noisy = learned::ToDiscs(v) + o.noise * (2 * rng.Unit() - 1);
        if (noisy > best) {
          best = noisy;
          square = x;
        }
      }
    }
    const Bits f = Flips(own, opp, square);
    const Bits nextOwn = opp ^ f, nextOpp = own | f | SquareBit(square);
    own = nextOwn;
    opp = nextOpp;
  }

  // Distinct numbers of empty squares, at random among those the game passed.
  std::vector<std::string> lines;
  for (int k = 0; k < o.perGame && !candidates.empty(); ++k) {
    const size_t pick = static_cast<size_t>(rng.Below(static_cast<int>(candidates.size())));
    const Sample s = candidates[pick];
    candidates.erase(candidates.begin() + static_cast<long>(pick));
    double value;
    if (o.exact) {
      value = analysis::SolveExact(solver, s.own, s.opp).value;
    } else {
      value = learned::ToDiscs(learned::SearchLearned(*o.eval, s.own, s.opp, o.labelDepth).value);
    }
    lines.push_back(FormatLabelled(s.own, s.opp, value));
  }
  return lines;
}

void ParseRange(const std::string& text, int& low, int& high, int lo, int hi, const char* what) {
  const size_t colon = text.find(':');
  if (colon == std::string::npos) {
    low = high = static_cast<int>(ParseInteger(text, lo, hi, what));
  } else {
    low = static_cast<int>(ParseInteger(text.substr(0, colon), lo, hi, what));
    high = static_cast<int>(ParseInteger(text.substr(colon + 1), lo, hi, what));
  }
  if (low > high) BadArguments(std::string(what) + ": the range is empty");
}

// Weights that play a sensible game before any are fitted: mobility, potential
// mobility and the corners (held, or given away by an X-square).
learned::LearnedWeights StartingWeights() {
  learned::LearnedWeights w = learned::ZeroWeights();
  const learned::PatternSet& set = learned::Patterns();
  constexpr int kCornerBlock = 2;  // corner3x3: digit 0 the corner, digit 4 its X-square
  for (auto& phase : w.phases) {
    phase[set.patternWeights + learned::kOwnMobility] = learned::kEvalScale / 2;
    phase[set.patternWeights + learned::kOppMobility] = -learned::kEvalScale / 2;
    phase[set.patternWeights + learned::kOwnPotential] = learned::kEvalScale / 4;
    phase[set.patternWeights + learned::kOppPotential] = -learned::kEvalScale / 4;
    for (int index = 0; index < 19683; ++index) {
      const int corner = index % 3, x = index / 81 % 3;
      int v = corner == 1 ? 4 : corner == 2 ? -4 : 0;
      if (corner == 0) v += x == 1 ? -2 : x == 2 ? 2 : 0;
      phase[set.shapeOffset[kCornerBlock] + index] = static_cast<int16_t>(v * learned::kEvalScale);
    }
  }
  return w;
}

int RunDatagen(int argc, char** argv) {
  DatagenOptions o;
  o.seed = static_cast<uint64_t>(TakeIntOption(argc, argv, "seed", 1, 0, 1LL << 62));
  o.firstGame = TakeIntOption(argc, argv, "first-game", 0, 0, 1LL << 40);
  o.games = TakeIntOption(argc, argv, "games", 10, 1, 1LL << 30);
  ParseRange(TakeTextOption(argc, argv, "empties", "14:20"), o.lowEmpties, o.highEmpties, 1, 60,
             "--empties");
  o.perGame = static_cast<int>(TakeIntOption(argc, argv, "per-game", 1, 1, 60));
  ParseRange(TakeTextOption(argc, argv, "random-plies", "2:10"), o.randomPliesLow,
             o.randomPliesHigh, 0, 60, "--random-plies");
  o.playDepth = static_cast<int>(TakeIntOption(argc, argv, "play-depth", 2, 1, 8));
  o.noise = TakeRealOption(argc, argv, "noise", 2, 0, 64);
  const std::string label = TakeTextOption(argc, argv, "label", "exact");
  if (label != "exact" && label != "search") BadArguments("--label: exact or search");
  o.exact = label == "exact";
  o.labelDepth = static_cast<int>(TakeIntOption(argc, argv, "label-depth", 4, 0, 20));
  const int jobs = static_cast<int>(
      TakeIntOption(argc, argv, "jobs", std::max(1u, std::thread::hardware_concurrency()), 1, 256));
  const std::string out = TakeFileOption(argc, argv, "out");
  // The players' weights: "starting" for the hand-set ones of a first round.
  const std::string playWeights = TakeFileOption(argc, argv, "play-weights");
  const bool starting = TakeFlag(argc, argv, "starting-weights");
  const learned::LearnedEval* eval = starting ? nullptr : &TakeLearnedEval(argc, argv);
  static learned::LearnedEval startingEval, playEval;
  if (starting || playWeights == "starting")
    learned::BuildLearnedEval(StartingWeights(), startingEval);
  if (starting || playWeights == "starting") {
    o.playEval = &startingEval;
  } else if (!playWeights.empty()) {
    learned::LearnedWeights w;
    std::string error;
    if (!learned::ReadWeightsFile(playWeights, w, error)) BadArguments(error);
    learned::BuildLearnedEval(w, playEval);
    o.playEval = &playEval;
  } else {
    o.playEval = eval;
  }
  o.eval = eval;
  ExpectNoMoreArguments(argc, argv, 1);
  if (!o.exact && !eval) BadArguments("--label search needs fitted weights");
  const bool useWeights = eval != nullptr;

  std::vector<std::vector<std::string>> results(static_cast<size_t>(o.games));
  std::atomic<long long> next{0};
  std::atomic<size_t> done{0};
  const size_t total = static_cast<size_t>(o.games) * o.perGame;
  const Seconds start = ReadClock();
  auto work = [&] {
    analysis::ExactSolver solver;
    if (o.exact) analysis::InitExactSolver(solver, size_t{32} << 20);
    solver.eval = useWeights ? eval : nullptr;
    for (long long g; (g = next++) < o.games;) {
      results[static_cast<size_t>(g)] = PlayAndLabel(o, o.firstGame + g, solver);
      done += static_cast<size_t>(o.perGame);  // a game short of samples still counts whole
    }
  };
  std::vector<std::thread> threads;
  for (int j = 0; j < jobs; ++j) threads.emplace_back(work);
  while (done < total) {
    ShowProgress(done, total, ReadClock() - start, false);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
  }
  for (std::thread& t : threads) t.join();
  const double elapsed = ReadClock() - start;
  ShowProgress(total, total, elapsed, true);

  std::string text;
  size_t count = 0;
  for (const auto& lines : results)
    for (const std::string& line : lines) {
      text += line;
      ++count;
    }
  if (out.empty()) {
    std::fwrite(text.data(), 1, text.size(), stdout);
  } else {
    WriteWhole(out, text);
  }
  std::fprintf(stderr,
               "datagen: %zu positions in %.1f s on %d jobs, %.3f s a position on one core\n",
               count, elapsed, jobs, count ? elapsed * jobs / count : 0.0);
  return 0;
}

// ---- train -------------------------------------------------------------------------

// The held-out share: every position whose hash falls in one of `every` slots.
bool HeldOut(const LabelledPosition& p, int every) {
  return PositionHash(p.own, p.opp) % static_cast<uint64_t>(every) == 0;
}

int RunTrain(int argc, char** argv) {
  std::vector<std::string> dataFiles;
  for (std::string d; !(d = TakeFileOption(argc, argv, "data")).empty();) dataFiles.push_back(d);
  const std::string out = TakeFileOption(argc, argv, "out");
  const std::string init = TakeFileOption(argc, argv, "init");
  int firstPhase = 0, lastPhase = learned::kPhaseCount - 1;
  ParseRange(TakeTextOption(argc, argv, "phases", "0:14"), firstPhase, lastPhase, 0,
             learned::kPhaseCount - 1, "--phases");
  const int holdoutEvery =
      static_cast<int>(TakeIntOption(argc, argv, "holdout-every", 10, 2, 1000));
  const long long limit = TakeIntOption(argc, argv, "limit", 0, 0, 1LL << 40);
  const int spread = static_cast<int>(TakeIntOption(argc, argv, "spread", 2, 0, 60));
  learned::FitOptions fit;
  fit.ridge = TakeRealOption(argc, argv, "ridge", fit.ridge, 0.001, 1e6);
  fit.maxIterations = static_cast<int>(TakeIntOption(argc, argv, "iterations", 300, 1, 100000));
  ExpectNoMoreArguments(argc, argv, 1);
  if (dataFiles.empty()) BadArguments("train: at least one --data FILE");
  if (out.empty()) BadArguments("train: --out FILE");

  learned::LearnedWeights weights = learned::ZeroWeights();
  if (!init.empty()) {
    std::string error;
    if (!learned::ReadWeightsFile(init, weights, error)) BadArguments(error);
  }
  std::vector<LabelledPosition> all;
  for (const std::string& d : dataFiles) ReadData(d, all);

  // By number of empty squares; the held-out positions of a phase are its own.
  std::vector<std::vector<LabelledPosition>> trainBy(61), holdoutBy(61);
  for (const LabelledPosition& p : all) {
    const int e = PopCount(~(p.own | p.opp));
    (HeldOut(p, holdoutEvery) ? holdoutBy : trainBy)[e].push_back(p);
  }

  std::printf("phase empties   train  held-out  disc-diff MAE  fitted MAE  train MAE  steps\n");
  for (int phase = firstPhase; phase <= lastPhase; ++phase) {
    const int lo = learned::PhaseFirstEmpties(phase), hi = learned::PhaseLastEmpties(phase);
    std::vector<LabelledPosition> train, holdout;
    for (int e = std::max(1, lo - spread); e <= std::min(60, hi + spread); ++e)
      train.insert(train.end(), trainBy[e].begin(), trainBy[e].end());
    for (int e = lo; e <= hi; ++e)
      holdout.insert(holdout.end(), holdoutBy[e].begin(), holdoutBy[e].end());
    if (limit > 0 && static_cast<long long>(train.size()) > limit) {
      // A subset drawn evenly from every number of empty squares (learning curves).
      std::mt19937_64 rng(static_cast<uint64_t>(phase));
      std::shuffle(train.begin(), train.end(), rng);
      train.resize(static_cast<size_t>(limit));
    }
    if (train.empty()) continue;
    const std::vector<int16_t> prior = phase > 0
                                           ? weights.phases[phase - 1]
                                           : std::vector<int16_t>(learned::PhaseWeightCount(), 0);
    const learned::FitReport r =
        learned::FitPhase(train, holdout, prior, weights.phases[phase], fit);
    std::printf("%5d   %2d-%2d %7zu %9zu %14.2f %11.2f %10.2f %6d\n", phase, lo, hi, r.trainCount,
                r.holdoutCount, r.baselineMae, r.holdoutMae, r.trainMae, r.iterations);
    std::fflush(stdout);
  }
  std::string error;
  if (!learned::WriteWeightsFile(out, weights, error)) BadArguments(error);
  return 0;
}

// ---- accuracy --------------------------------------------------------------------

int RunAccuracy(int argc, char** argv) {
  std::vector<std::string> dataFiles;
  for (std::string d; !(d = TakeFileOption(argc, argv, "data")).empty();) dataFiles.push_back(d);
  const int depth = static_cast<int>(TakeIntOption(argc, argv, "depth", 4, 0, 12));
  const int holdoutEvery =
      static_cast<int>(TakeIntOption(argc, argv, "holdout-every", 10, 0, 1000));
  int low = 1, high = 60;
  ParseRange(TakeTextOption(argc, argv, "empties", "1:60"), low, high, 1, 60, "--empties");
  const double within = TakeRealOption(argc, argv, "within", 64, 0, 64);
  const int jobs = static_cast<int>(
      TakeIntOption(argc, argv, "jobs", std::max(1u, std::thread::hardware_concurrency()), 1, 256));
  const learned::LearnedEval& eval = TakeLearnedEval(argc, argv);
  ExpectNoMoreArguments(argc, argv, 1);
  if (dataFiles.empty()) BadArguments("accuracy: at least one --data FILE");

  std::vector<LabelledPosition> all, chosen;
  for (const std::string& d : dataFiles) ReadData(d, all);
  for (const LabelledPosition& p : all) {
    const int e = PopCount(~(p.own | p.opp));
    if (e >= low && e <= high && std::fabs(p.value) <= within &&
        (holdoutEvery < 2 || HeldOut(p, holdoutEvery)))
      chosen.push_back(p);
  }
  std::vector<double> evalError(chosen.size()), searchError(chosen.size());
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t i; (i = next++) < chosen.size();) {
      const LabelledPosition& p = chosen[i];
      evalError[i] = std::fabs(learned::ToDiscs(learned::Evaluate(eval, p.own, p.opp)) - p.value);
      searchError[i] = std::fabs(
          learned::ToDiscs(learned::SearchLearned(eval, p.own, p.opp, depth).value) - p.value);
    }
  };
  std::vector<std::thread> threads;
  for (int j = 0; j < jobs; ++j) threads.emplace_back(work);
  for (std::thread& t : threads) t.join();

  struct Sum {
    size_t n = 0;
    double eval = 0, search = 0;
  };
  std::map<int, Sum> byEmpties;
  Sum total;
  for (size_t i = 0; i < chosen.size(); ++i) {
    Sum& s = byEmpties[PopCount(~(chosen[i].own | chosen[i].opp))];
    for (Sum* t : {&s, &total}) {
      ++t->n;
      t->eval += evalError[i];
      t->search += searchError[i];
    }
  }
  std::printf("empties  positions  evaluation MAE  depth-%d MAE\n", depth);
  for (const auto& [e, s] : byEmpties)
    std::printf("%7d %10zu %15.2f %12.2f\n", e, s.n, s.eval / s.n, s.search / s.n);
  if (total.n)
    std::printf("    all %10zu %15.2f %12.2f\n", total.n, total.eval / total.n,
                total.search / total.n);
  return 0;
}

// ---- estimate ----------------------------------------------------------------------

int RunEstimate(int argc, char** argv) {
  const int depth = static_cast<int>(TakeIntOption(argc, argv, "depth", 0, 0, 30));
  const learned::LearnedEval& eval = TakeLearnedEval(argc, argv);
  int index = 1;
  Board board;
  Side side;
  TakePosition(argc, argv, index, board, side);
  ExpectNoMoreArguments(argc, argv, index);
  const BitPosition p = ToBits(board, side);
  const Seconds start = ReadClock();
  const learned::LearnedSearchResult r = learned::SearchLearned(eval, p.own, p.opp, depth);
  const Seconds elapsed = ReadClock() - start;
  const Square move = r.move == kNoSquare ? kNoMove : SquareOf(r.move);
  std::printf("move %s value %s nodes %llu seconds %s\n", SquareName(move).c_str(),
              FormatDiscs(learned::ToDiscs(r.value)).c_str(),
              static_cast<unsigned long long>(std::max<uint64_t>(r.nodes, 1)),
              FormatReal(elapsed, 0, 2).c_str());
  return 0;
}

const ToolRegistrar datagenCommand(
    {"datagen",
     "datagen [--seed N] [--first-game G] [--games N] [--empties LO:HI] [--per-game K] "
     "[--label exact|search] [--label-depth D] [--play-depth D] [--noise DISCS] "
     "[--random-plies LO:HI] [--jobs J] "
     "[--weights FILE] [--play-weights FILE|starting] [--starting-weights] [--out FILE]",
     "plays games from random openings with a noisy shallow search over the learned evaluation "
     "(--play-weights, else --weights; 'starting': hand-set weights) and prints K labelled "
     "positions of each with LO..HI empty squares: exact values (the solver ordered by "
     "--weights), or a search of depth D over --weights; --starting-weights: no fitted weights",
     RunDatagen});
const ToolRegistrar trainCommand(
    {"train",
     "train --data FILE [--data FILE...] --out FILE [--init FILE] [--phases A:B] [--ridge R] "
     "[--spread S] [--holdout-every K] [--limit N] [--iterations N]",
     "fits the learned evaluation's weights phase by phase to the labelled positions (one in K "
     "held out) and writes a weights file; prints the held-out errors",
     RunTrain});
const ToolRegistrar accuracyCommand(
    {"accuracy",
     "accuracy --data FILE [--data FILE...] [--depth D] [--empties LO:HI] [--holdout-every K] "
     "[--within DISCS] [--jobs J] [--weights FILE]",
     "the mean absolute error in discs of the learned evaluation and of a depth-D search over it "
     "against the labels, by number of empty squares, on the positions train holds out with the "
     "same K (0: all positions), whose labels are at most DISCS from a draw",
     RunAccuracy});
const ToolRegistrar estimateCommand(
    {"estimate", "estimate POSITION [--depth D] [--weights FILE]",
     "the learned evaluation (depth 0, move --) or a search of depth D over it: "
     "'move C4 value V nodes N seconds S', V in discs for the side to move",
     RunEstimate});

}  // namespace
}  // namespace orv::tool

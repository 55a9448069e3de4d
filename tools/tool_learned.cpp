// The learned evaluation's pipeline from the command line: datagen
// (positions played and labelled), train (the fit, into a weights file),
// accuracy (errors against held-out labels) and estimate (the evaluation or
// a shallow search over it). The work itself is in src/learned.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "board/bitboard.h"
#include "learned/learned_eval.h"
#include "learned/learned_search.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/format.h"
#include "platform/progress.h"
#include "platform/thread_pool.h"
#include "tool_common.h"
#include "training/datagen.h"
#include "training/training.h"

namespace orv::tool {
namespace {

using learned::LabelledPosition;

// Every --data FILE.
std::vector<std::string> TakeDataFiles(int& argc, char** argv) {
  std::vector<std::string> files;
  for (std::string d; !(d = TakeFileOption(argc, argv, "data")).empty();) files.push_back(d);
  return files;
}

std::vector<LabelledPosition> ReadData(const std::vector<std::string>& files) {
  std::vector<LabelledPosition> all;
  std::string error;
  for (const std::string& f : files)
    if (!learned::ReadDataFile(f, all, error)) BadArguments(error);
  return all;
}

void LoadEval(const std::string& path, learned::LearnedEval& eval) {
  learned::LearnedWeights w;
  std::string error;
  if (!learned::ReadWeightsFile(path, w, error)) BadArguments(error);
  learned::BuildLearnedEval(w, eval);
}

// ---- datagen, relabel ------------------------------------------------------------

// --label, --label-depth and --exact-empties into the options.
void TakeLabelOptions(int& argc, char** argv, learned::DatagenOptions& o) {
  const std::string label = TakeTextOption(argc, argv, "label", "exact");
  if (label != "exact" && label != "search" && label != "play")
    BadArguments("--label: exact, search or play");
  o.exact = label == "exact";
  o.playLabels = label == "play";
  o.labelDepth = static_cast<int>(TakeIntOption(argc, argv, "label-depth", 4, 0, 20));
  o.exactEmpties = static_cast<int>(TakeIntOption(argc, argv, "exact-empties", 0, 0, 30));
}

// The run's last line on standard error: positions, time and the cost of one
// position on one core.
void ReportRun(const char* command, size_t positions, Seconds elapsed, int jobs) {
  std::fprintf(stderr, "%s: %zu positions in %.1f s on %d jobs, %.4f s a position on one core\n",
               command, positions, elapsed, jobs, positions ? elapsed * jobs / positions : 0.0);
}

// The positions in order of their discs and values, for comparing two lists
// as sets with labels (a draw's 0 and -0 alike).
std::vector<LabelledPosition> Sorted(std::vector<LabelledPosition> data) {
  const auto key = [](const LabelledPosition& p) { return std::tuple(p.own, p.opp, p.value); };
  std::sort(data.begin(), data.end(),
            [&](const LabelledPosition& a, const LabelledPosition& b) { return key(a) < key(b); });
  return data;
}

// Writes the positions to `out` (whole), or to standard output; `pack`: in
// game lines, written only once they are read back to the same positions.
// Writes the text to `out` (whole), or to standard output.
void WriteText(const std::string& out, const std::string& text) {
  if (out.empty()) {
    std::fwrite(text.data(), 1, text.size(), stdout);
  } else if (!WriteFileWhole(out, text)) {
    BadArguments(out + ": cannot be written");
  }
}

void WriteData(const std::string& out, const std::vector<LabelledPosition>& data, bool pack) {
  std::string text;
  if (pack) {
    text = learned::PackData(data);
    std::vector<LabelledPosition> back;
    learned::ParseDataText(text, back);
    const std::vector<LabelledPosition> a = Sorted(data), b = Sorted(back);
    const auto same = [](const LabelledPosition& x, const LabelledPosition& y) {
      return x.own == y.own && x.opp == y.opp && x.value == y.value;
    };
    if (!std::equal(a.begin(), a.end(), b.begin(), b.end(), same))
      BadArguments("--pack: the game lines do not give the positions back; nothing written");
  } else {
    for (const LabelledPosition& p : data) text += learned::FormatLabelled(p);
  }
  WriteText(out, text);
}

int RunDatagen(int argc, char** argv) {
  learned::DatagenOptions o;
  o.seed = static_cast<uint64_t>(TakeIntOption(argc, argv, "seed", 1, 0, 1LL << 62));
  o.firstGame = TakeIntOption(argc, argv, "first-game", 0, 0, 1LL << 40);
  o.games = TakeIntOption(argc, argv, "games", 10, 1, 1LL << 30);
  // One chunk of the games: the run's other chunks may be made anywhere.
  const int chunks = static_cast<int>(TakeIntOption(argc, argv, "chunks", 1, 1, 1 << 20));
  const int chunk = static_cast<int>(TakeIntOption(argc, argv, "chunk", 0, 0, (1 << 20) - 1));
  if (chunk >= chunks) BadArguments("--chunk: from 0 to --chunks - 1");
  const learned::GameRange range = learned::ChunkOfGames(o.firstGame, o.games, chunk, chunks);
  o.firstGame = range.first;
  o.games = range.count;
  ParseIntRange(TakeTextOption(argc, argv, "empties", "14:20"), o.lowEmpties, o.highEmpties, 1, 60,
                "--empties");
  o.perGame = static_cast<int>(TakeIntOption(argc, argv, "per-game", 1, 1, 60));
  ParseIntRange(TakeTextOption(argc, argv, "random-plies", "2:10"), o.randomPliesLow,
                o.randomPliesHigh, 0, 60, "--random-plies");
  ParseIntRange(TakeTextOption(argc, argv, "opening-plies", "0:0"), o.openingPliesLow,
                o.openingPliesHigh, 0, 60, "--opening-plies");
  o.openingDepth = static_cast<int>(TakeIntOption(argc, argv, "opening-depth", 1, 1, 16));
  o.openingTemperature = TakeRealOption(argc, argv, "opening-temperature", 4, 0, 64);
  o.playDepth = static_cast<int>(TakeIntOption(argc, argv, "play-depth", 2, 1, 16));
  o.noise = TakeRealOption(argc, argv, "noise", 2, 0, 64);
  const std::string playerKind = TakeTextOption(argc, argv, "players", "shallow");
  if (playerKind != "shallow" && playerKind != "engine" && playerKind != "program")
    BadArguments("--players: shallow, engine or program");
  o.temperature = TakeRealOption(argc, argv, "temperature", 1, 0, 64);
  const std::string opponent = TakeTextOption(argc, argv, "opponent", "none");
  if (opponent == "orvex") {
    o.opponent = learned::OtherProgram::kOrvex;
  } else if (opponent == "orvan") {
    o.opponent = learned::OtherProgram::kOrvan;
  } else if (opponent == "both") {
    o.opponent = learned::OtherProgram::kBoth;
  } else if (opponent != "none") {
    BadArguments("--opponent: orvex, orvan, both or none");
  }
  const bool withOpponent = o.opponent != learned::OtherProgram::kNone;
  if (playerKind == "shallow" && withOpponent)
    BadArguments("--opponent plays against --players engine");
  if (playerKind == "program" && !withOpponent)
    BadArguments("--players program needs --opponent orvex, orvan or both");
  o.players = playerKind == "shallow" ? learned::DatagenPlayers::kShallow
              : playerKind == "program"
                  ? learned::DatagenPlayers::kProgram
                  : (withOpponent ? learned::DatagenPlayers::kEngineAndOpponent
                                  : learned::DatagenPlayers::kEngine);
  o.opponentDepth = static_cast<int>(TakeIntOption(argc, argv, "opponent-depth", 4, 1, 15));
  o.heldOutEvery = static_cast<int>(TakeIntOption(argc, argv, "held-out", 0, 0, 1000));
  TakeLabelOptions(argc, argv, o);
  o.playExactEmpties = static_cast<int>(TakeIntOption(argc, argv, "play-exact", 20, 0, 30));
  if (o.playLabels && o.players == learned::DatagenPlayers::kShallow)
    BadArguments("--label play: the games of --players engine or program");
  const int jobs = TakeJobsOption(argc, argv);
  const std::string out = TakeFileOption(argc, argv, "out");
  const bool pack = TakeFlag(argc, argv, "pack");

  // The players: the hand-set weights, --play-weights, else --weights. With
  // the hand-set ones, the fitted weights are only those --weights names.
  const bool starting = TakeFlag(argc, argv, "starting-weights");
  const std::string playWeights = TakeFileOption(argc, argv, "play-weights");
  if (starting && !playWeights.empty())
    BadArguments("datagen: --starting-weights or --play-weights, not both");
  static learned::LearnedEval fitted, players;
  if (!starting) {
    o.eval = &TakeLearnedEval(argc, argv);
  } else if (const std::string w = TakeFileOption(argc, argv, "weights"); !w.empty()) {
    LoadEval(w, fitted);
    o.eval = &fitted;
  }
  if (starting) {
    learned::BuildLearnedEval(learned::StartingWeights(), players);
    o.playEval = &players;
  } else if (!playWeights.empty()) {
    LoadEval(playWeights, players);
    o.playEval = &players;
  } else {
    o.playEval = o.eval;
  }
  ExpectNoMoreArguments(argc, argv, 1);
  if (!o.exact && !o.playLabels && !o.eval)
    BadArguments("--label search needs fitted weights (--weights FILE)");

  ThreadPool pool(jobs);
  ProgressBar progress;
  const Seconds start = RealSeconds();
  StartProgress(progress, static_cast<size_t>(o.games) * o.perGame, "positions");
  const std::vector<LabelledPosition> data = learned::GenerateData(o, pool, &progress);
  FinishProgress(progress);
  const Seconds elapsed = RealSeconds() - start;
  WriteData(out, data, pack);
  ReportRun("datagen", data.size(), elapsed, jobs);
  return 0;
}

int RunRelabel(int argc, char** argv) {
  const std::vector<std::string> dataFiles = TakeDataFiles(argc, argv);
  learned::DatagenOptions o;
  TakeLabelOptions(argc, argv, o);
  // Labels of play: the engine's best moves, deep enough to be strong play.
  o.playDepth = static_cast<int>(TakeIntOption(argc, argv, "play-depth", 10, 1, 16));
  o.playExactEmpties = static_cast<int>(TakeIntOption(argc, argv, "play-exact", 20, 0, 30));
  o.temperature = 0;
  const int jobs = TakeJobsOption(argc, argv);
  const std::string out = TakeFileOption(argc, argv, "out");
  int low = 1, high = 60;
  ParseIntRange(TakeTextOption(argc, argv, "empties", "1:60"), low, high, 1, 60, "--empties");
  // One chunk of the positions, the files' S*K+1st to S*K+Sth in order: the
  // other chunks may be relabelled anywhere, and the chunks in order are the
  // lines of one relabel of the whole.
  const long long chunkSize = TakeIntOption(argc, argv, "chunk-size", 0, 1, 1LL << 40);
  const long long chunk = TakeIntOption(argc, argv, "chunk", -1, 0, 1LL << 40);
  if ((chunk < 0) != (chunkSize == 0))
    BadArguments("relabel: --chunk K and --chunk-size S go together");
  // Each position relabelled by play as the game line of the plies played
  // from it: its label, and as many more positions of strong play.
  const bool gameLines = TakeFlag(argc, argv, "game-lines");
  if (gameLines && !o.playLabels) BadArguments("relabel: --game-lines goes with --label play");
  o.eval = o.playEval = &TakeLearnedEval(argc, argv);
  ExpectNoMoreArguments(argc, argv, 1);
  if (dataFiles.empty()) BadArguments("relabel: at least one --data FILE");
  std::vector<LabelledPosition> data = ReadData(dataFiles);
  if (chunk >= 0) {
    const auto first =
        static_cast<unsigned long long>(chunk) * static_cast<unsigned long long>(chunkSize);
    if (first >= data.size())
      BadArguments("relabel: --chunk " + std::to_string(chunk) + ": the files hold only " +
                   std::to_string(data.size()) + " positions");
    const size_t last = std::min<unsigned long long>(data.size(), first + chunkSize);
    data = std::vector<LabelledPosition>(data.begin() + first, data.begin() + last);
  }

  // Only the positions with low..high empty squares get new labels; the
  // others keep theirs, and every position keeps its place.
  std::vector<size_t> chosen;
  std::vector<LabelledPosition> work;
  for (size_t i = 0; i < data.size(); ++i) {
    const int e = PopCount(~(data[i].own | data[i].opp));
    if (e < low || e > high) continue;
    chosen.push_back(i);
    work.push_back(data[i]);
  }
  ThreadPool pool(jobs);
  ProgressBar progress;
  const Seconds start = RealSeconds();
  StartProgress(progress, work.size(), "positions");
  std::vector<std::vector<int>> plies;
  learned::RelabelPositions(o, work, pool, &progress, gameLines ? &plies : nullptr);
  FinishProgress(progress);
  const Seconds elapsed = RealSeconds() - start;
  // A position without plies (all of them without --game-lines) is written
  // as a position's line.
  std::vector<std::vector<int>> byLine(data.size());
  for (size_t k = 0; k < chosen.size(); ++k) {
    data[chosen[k]] = work[k];
    if (gameLines) byLine[chosen[k]] = std::move(plies[k]);
  }
  std::string text;
  for (size_t i = 0; i < data.size(); ++i) text += learned::FormatGameLine(data[i], byLine[i]);
  WriteText(out, text);
  ReportRun("relabel", work.size(), elapsed, jobs);
  return 0;
}

// ---- datastats, datamerge ---------------------------------------------------------

// The quartiles of |value| by phase: how far from balance the positions are.
int RunDatastats(int argc, char** argv) {
  const std::vector<std::string> dataFiles = TakeDataFiles(argc, argv);
  ExpectNoMoreArguments(argc, argv, 1);
  if (dataFiles.empty()) BadArguments("datastats: at least one --data FILE");
  std::vector<std::vector<double>> byPhase(learned::kPhaseCount);
  std::vector<double> all;
  for (const LabelledPosition& p : ReadData(dataFiles)) {
    const int e = PopCount(~(p.own | p.opp));
    if (e > 0) byPhase[learned::PhaseOf(e)].push_back(std::fabs(p.value));
    all.push_back(std::fabs(p.value));
  }
  const auto row = [](const char* name, std::vector<double>& v) {
    std::sort(v.begin(), v.end());
    const auto at = [&](double q) { return v[static_cast<size_t>(q * (v.size() - 1) + 0.5)]; };
    std::printf("  %5s %10zu %24.2f %8.2f %6.2f\n", name, v.size(), at(0.25), at(0.5), at(0.75));
  };
  std::printf("empties  positions  |value| quartiles: 25%%   median    75%%\n");
  for (int phase = 0; phase < learned::kPhaseCount; ++phase) {
    if (byPhase[phase].empty()) continue;
    char name[16];
    std::snprintf(name, sizeof name, "%2d-%2d", learned::PhaseFirstEmpties(phase),
                  learned::PhaseLastEmpties(phase));
    row(name, byPhase[phase]);
  }
  // Every position, those of a full board too.
  if (!all.empty()) row("all", all);
  return 0;
}

int RunDatamerge(int argc, char** argv) {
  const std::vector<std::string> dataFiles = TakeDataFiles(argc, argv);
  const std::string out = TakeFileOption(argc, argv, "out");
  const bool unique = TakeFlag(argc, argv, "unique");
  const bool pack = TakeFlag(argc, argv, "pack");
  std::vector<std::string> excludeFiles;
  for (std::string f; !(f = TakeFileOption(argc, argv, "exclude")).empty();)
    excludeFiles.push_back(f);
  ExpectNoMoreArguments(argc, argv, 1);
  if (dataFiles.empty()) BadArguments("datamerge: at least one --data FILE");
  if (out.empty()) BadArguments("datamerge: --out FILE");
  std::vector<LabelledPosition> all = ReadData(dataFiles);
  if (unique) learned::KeepUniquePositions(all);
  if (!excludeFiles.empty()) learned::DropPositionsOf(all, ReadData(excludeFiles));
  WriteData(out, all, pack);
  return 0;
}

// ---- train -------------------------------------------------------------------------

int RunTrain(int argc, char** argv) {
  const std::vector<std::string> dataFiles = TakeDataFiles(argc, argv);
  const std::string out = TakeFileOption(argc, argv, "out");
  const std::string init = TakeFileOption(argc, argv, "init");
  int firstPhase = 0, lastPhase = learned::kPhaseCount - 1;
  ParseIntRange(TakeTextOption(argc, argv, "phases", "0:" + std::to_string(lastPhase)), firstPhase,
                lastPhase, 0, learned::kPhaseCount - 1, "--phases");
  const int holdoutEvery =
      static_cast<int>(TakeIntOption(argc, argv, "holdout-every", 10, 2, 1000));
  const long long limit = TakeIntOption(argc, argv, "limit", 0, 0, 1LL << 40);
  const int spread = static_cast<int>(TakeIntOption(argc, argv, "spread", 2, 0, 60));
  // Each phase is pulled towards the phase fitted just before it, or with
  // "--prior init" towards the same phase of the starting weights, so that
  // new data corrects weights fitted to other data instead of replacing them.
  const std::string priorKind = TakeTextOption(argc, argv, "prior", "neighbour");
  if (priorKind != "neighbour" && priorKind != "init") BadArguments("--prior: neighbour or init");
  learned::FitOptions fit;
  fit.ridge = TakeRealOption(argc, argv, "ridge", fit.ridge, 0.001, 1e6);
  fit.maxIterations = static_cast<int>(TakeIntOption(argc, argv, "iterations", 300, 1, 100000));
  fit.huber = TakeRealOption(argc, argv, "huber", 0, 0, 64);
  fit.robustRounds = static_cast<int>(TakeIntOption(argc, argv, "robust-rounds", 3, 1, 100));
  ThreadPool pool(TakeJobsOption(argc, argv));
  fit.pool = &pool;
  ExpectNoMoreArguments(argc, argv, 1);
  if (dataFiles.empty()) BadArguments("train: at least one --data FILE");
  if (out.empty()) BadArguments("train: --out FILE");
  if (priorKind == "init" && init.empty()) BadArguments("train: --prior init needs --init FILE");

  learned::LearnedWeights weights = learned::ZeroWeights();
  if (!init.empty()) {
    std::string error;
    if (!learned::ReadWeightsFile(init, weights, error)) BadArguments(error);
  }
  const learned::DataByEmpties split = learned::SplitByEmpties(ReadData(dataFiles), holdoutEvery);

  std::printf("phase empties   train  held-out  disc-diff MAE  fitted MAE  train MAE  steps\n");
  for (int phase = firstPhase; phase <= lastPhase; ++phase) {
    const learned::PhaseData d =
        learned::SelectPhase(split, phase, spread, static_cast<size_t>(limit));
    if (d.train.empty()) continue;
    std::vector<int16_t> prior(learned::PhaseWeightCount(), 0);
    if (priorKind == "init")
      prior = weights.phases[phase];
    else if (phase > 0)
      prior = weights.phases[phase - 1];
    const learned::FitReport r =
        learned::FitPhase(d.train, d.holdout, prior, weights.phases[phase], fit);
    char heldOut[64];
    if (r.holdoutCount)
      std::snprintf(heldOut, sizeof heldOut, "%14.2f %11.2f", r.baselineMae, r.holdoutMae);
    else
      std::snprintf(heldOut, sizeof heldOut, "%14s %11s", "no data", "no data");
    std::printf("%5d   %2d-%2d %7zu %9zu %s %10.2f %6d\n", phase, learned::PhaseFirstEmpties(phase),
                learned::PhaseLastEmpties(phase), r.trainCount, r.holdoutCount, heldOut, r.trainMae,
                r.iterations);
    std::fflush(stdout);
  }
  std::string error;
  if (!learned::WriteWeightsFile(out, weights, error)) BadArguments(error);
  return 0;
}

// ---- accuracy --------------------------------------------------------------------

int RunAccuracy(int argc, char** argv) {
  const std::vector<std::string> dataFiles = TakeDataFiles(argc, argv);
  const int depth = static_cast<int>(TakeIntOption(argc, argv, "depth", 4, 0, 12));
  const int holdoutEvery =
      static_cast<int>(TakeIntOption(argc, argv, "holdout-every", 10, 0, 1000));
  int low = 1, high = 60;
  ParseIntRange(TakeTextOption(argc, argv, "empties", "1:60"), low, high, 1, 60, "--empties");
  const double within = TakeRealOption(argc, argv, "within", 64, 0, 64);
  const int jobs = TakeJobsOption(argc, argv);
  const learned::LearnedEval& eval = TakeLearnedEval(argc, argv);
  ExpectNoMoreArguments(argc, argv, 1);
  if (dataFiles.empty()) BadArguments("accuracy: at least one --data FILE");

  std::vector<LabelledPosition> chosen;
  for (const LabelledPosition& p : ReadData(dataFiles)) {
    const int e = PopCount(~(p.own | p.opp));
    if (e >= low && e <= high && std::fabs(p.value) <= within &&
        (holdoutEvery < 2 || learned::IsHeldOut(p.own, p.opp, holdoutEvery)))
      chosen.push_back(p);
  }
  ThreadPool pool(jobs);
  const learned::LabelErrors errors = learned::MeasureErrors(eval, chosen, depth, pool);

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
      t->eval += errors.eval[i];
      t->search += errors.search[i];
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

// One line on standard error for each run of phases the value reads that no
// fit has reached: their value is 0 whatever the position.
void WarnUnfitted(const learned::LearnedEval& eval, Bits own, Bits opp, int depth) {
  const int empties = PopCount(~(own | opp));
  if (empties == 0) return;  // a full board is its final score
  std::vector<int> unfitted;
  for (int p = learned::PhaseOf(std::max(1, empties - depth)); p <= learned::PhaseOf(empties); ++p)
    if (!learned::PhaseFitted(eval, p)) unfitted.push_back(p);
  if (unfitted.empty()) return;
  std::string which;
  for (int p : unfitted)
    which += (which.empty() ? "" : ", ") + std::to_string(learned::PhaseFirstEmpties(p)) + "-" +
             std::to_string(learned::PhaseLastEmpties(p));
  std::fprintf(stderr,
               "othello-tool: warning: the weights for %s empty squares were never fitted "
               "(all 0)\n",
               which.c_str());
}

int RunEstimate(int argc, char** argv) {
  const int depth = static_cast<int>(TakeIntOption(argc, argv, "depth", 0, 0, 30));
  const learned::LearnedEval& eval = TakeLearnedEval(argc, argv);
  int index = 1;
  Board board;
  Side side;
  TakePosition(argc, argv, index, board, side);
  ExpectNoMoreArguments(argc, argv, index);
  const BitPosition p = ToBits(board, side);
  WarnUnfitted(eval, p.own, p.opp, depth);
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
     "datagen [--seed N] [--first-game G] [--games N] [--chunk K --chunks C] [--empties LO:HI] "
     "[--per-game K] "
     "[--label exact|search|play] [--label-depth D] [--exact-empties E] [--play-exact E] "
     "[--play-depth D] [--noise DISCS] "
     "[--random-plies LO:HI] [--opening-plies LO:HI] [--opening-depth D] "
     "[--opening-temperature DISCS] [--players shallow|engine|program] [--temperature DISCS] "
     "[--opponent orvex|orvan|both|none] [--opponent-depth D] [--held-out H] [--jobs J] "
     "[--starting-weights] [--play-weights FILE] [--weights FILE] [--out FILE] [--pack]",
     "plays games from random openings with a noisy shallow search over the learned evaluation "
     "(--play-weights, else --weights; --starting-weights: hand-set weights, and no fitted "
     "weights but --weights FILE) and prints K labelled positions of each with LO..HI empty "
     "squares: exact values (the solver ordered by --weights), or a search of depth D over "
     "--weights (exact all the same at E empty squares or fewer); --chunk K --chunks C makes only "
     "the K-th of C equal runs of the games (the same "
     "lines as in the whole run); --players engine: the analysis engine plays instead, every move "
     "searched to the play depth and one drawn with weight exp((value - best) / DISCS), and the "
     "positions are unique under the board's symmetries; --opponent: ORVEX's or ORVAN's search "
     "to --opponent-depth plies (4) plays one side of each game against it (black in even games; "
     "both: ORVEX in two games of four); --players program: that program plays both sides; "
     "--held-out H samples only positions "
     "train holds out with --holdout-every H; --label play: labels of play, the game's final "
     "disc difference, the players going on to --play-exact E (20) empty squares and the exact "
     "solver's best line from there, the positions only those after the opening; "
     "--opening-plies: after the random plies, LO..HI plies of the analysis engine at "
     "--opening-depth (1) and --opening-temperature (4) open the game too, before its players; "
     "--temperature 0: the engine plays its best move; --pack: the positions as game lines "
     "(see datamerge)",
     RunDatagen});
const ToolRegistrar relabelCommand(
    {"relabel",
     "relabel --data FILE [--data FILE...] [--label exact|search|play] [--label-depth D] "
     "[--exact-empties E] [--play-depth D] [--play-exact E] [--empties LO:HI] "
     "[--game-lines] [--chunk K --chunk-size S] [--jobs J] [--weights FILE] [--out FILE]",
     "labels the files' positions anew, in order: exact values, or a search of depth D over "
     "--weights (exact all the same at E empty squares or fewer); the next round's labels from "
     "the last round's weights; --label play: the game played on from each position by the "
     "analysis engine's best moves at --play-depth (10) over --weights to --play-exact (20) "
     "empty squares, then exactly, and its final disc difference; with --empties, only the "
     "positions with LO..HI empty squares (the others written as they were); --game-lines: "
     "each position labelled by play written with the plies played from it to the exact "
     "phase, a game line of as many more positions of strong play; --chunk K "
     "--chunk-size S: only the files' positions S*K+1 to S*K+S, the chunks in order the lines of "
     "the whole",
     RunRelabel});
const ToolRegistrar datastatsCommand(
    {"datastats", "datastats --data FILE [--data FILE...]",
     "the quartiles of the labels' |value| in discs by phase, and over all the positions",
     RunDatastats});
const ToolRegistrar datamergeCommand(
    {"datamerge",
     "datamerge --data FILE [--data FILE...] --out FILE [--unique] [--exclude FILE...] [--pack]",
     "writes the files' positions in order into one file (written whole); --unique keeps the "
     "first of positions that are images of one another under the board's symmetries; "
     "--exclude drops those that are images of a position of the excluded files; --pack: as "
     "game lines, a position and the plies after it standing for the later positions too "
     "(labels of play take a seventh of the space)",
     RunDatamerge});
const ToolRegistrar trainCommand(
    {"train",
     "train --data FILE [--data FILE...] --out FILE [--init FILE [--prior init]] [--phases A:B] "
     "[--ridge R] [--spread S] [--holdout-every K] [--limit N] [--iterations N] [--huber D] "
     "[--robust-rounds N] [--jobs J]",
     "fits the learned evaluation's weights phase by phase to the labelled positions (one in K "
     "held out) and writes a weights file; prints the held-out errors; the weights are the same "
     "on any number of jobs",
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
     "'move C4 value V nodes N seconds S', V in discs for the side to move; a warning when the "
     "weights of the phases it reads were never fitted",
     RunEstimate});

}  // namespace
}  // namespace orv::tool

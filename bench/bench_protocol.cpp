// The protocol's own share of a forced move: one GTP genmove answered
// through the move chooser (logged, played without a search) and taken back.

#include <benchmark/benchmark.h>

#include "orvex_program.h"
#include "protocol/gtp_engine.h"
#include "protocol/program_engine.h"

namespace orv {
namespace {

void GtpForcedGenmove(benchmark::State& state) {
  GtpEngine engine;
  ProgramEngine orvex(kOrvexProgram, "");
  StartSession(engine.session, orvex);
  // A1 is black's only move: white on B1, black on C1.
  Board board;
  board.at(2, 1) = kWhite;
  board.at(3, 1) = kBlack;
  SetSessionPosition(engine.session, board, kBlack);
  for (auto _ : state) {
    benchmark::DoNotOptimize(AnswerGtp(engine, "genmove b"));
    AnswerGtp(engine, "undo");
  }
}
BENCHMARK(GtpForcedGenmove)->Name("GtpGenmove(forced)")->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace orv

#pragma once
// The guarantees of a GGF game read: its fields in range, the colours
// alternating from BO's side, and written again (GgfRecord) it reads back to
// the same game, up to what the writer is documented to change: the
// characters GGF keeps out of its values become blanks, and times are
// written to the hundredth.

#include <cctype>
#include <cmath>
#include <string>

#include "fuzz_common.h"
#include "records/ggf.h"
#include "records/record_text.h"

namespace orv::fuzz {

// A value as GgfRecord writes it.
inline std::string WrittenValue(const std::string& text) {
  std::string out;
  for (char c : text)
    out +=
        c == ']' || c == '[' || c == '\\' || std::iscntrl(static_cast<unsigned char>(c)) ? ' ' : c;
  return out;
}

inline bool SameTime(double written, double read) {
  if (read < 0) return written < 0;
  return std::fabs(written - read) <= 0.005 + 1e-9 * read;
}

// The fields of a game ParseGgfGame accepted.
inline void CheckGgfFields(const GgfGame& g) {
  Check(CellsValid(g.start) && SideValid(g.side), "BO gives a board and a side to move");
  Check(g.givenPlies >= 0 && g.givenPlies <= 60, "GIVEN is 0..60");
  Check(g.timeLimit < 0 || g.timeLimit <= kMaxClockSeconds, "TI within the longest clock");
  Side turn = g.side;
  for (const GgfMove& m : g.moves) {
    Check(m.side == turn, "the colours alternate from BO's side", GgfMoveText(m));
    Check(MoveOrPass(m.square), "a move is a square or a pass");
    Check(m.seconds < 0 || m.seconds <= kMaxClockSeconds, "a move's time within the clock");
    turn = Opponent(turn);
  }
}

// `g` written and read again: the same game; the record written a second
// time is the same text.
inline void CheckGgfRoundTrip(const GgfGame& g) {
  const std::string record = GgfRecord(g);
  Check(record.find('\n') == std::string::npos, "a GGF record is one line", Shown(record));
  GgfGame back;
  std::string why;
  Check(ParseGgfGame(record, back, why), "a written record reads back",
        why + " in " + Shown(record));
  Check(back.black == WrittenValue(g.black) && back.white == WrittenValue(g.white),
        "PB and PW read back");
  Check(back.result == WrittenValue(g.result) && back.date == WrittenValue(g.date) &&
            back.comment == WrittenValue(g.comment),
        "RE, DT and C read back");
  Check(back.start == g.start && back.side == g.side, "BO reads back");
  Check(back.givenPlies == g.givenPlies, "GIVEN reads back");
  Check(SameTime(back.timeLimit, g.timeLimit), "TI reads back",
        std::to_string(g.timeLimit) + " -> " + std::to_string(back.timeLimit));
  Check(back.moves.size() == g.moves.size(), "the moves read back", Shown(record));
  for (size_t i = 0; i < g.moves.size(); ++i) {
    Check(back.moves[i].side == g.moves[i].side && back.moves[i].square == g.moves[i].square,
          "a move reads back", GgfMoveText(g.moves[i]));
    Check(SameTime(back.moves[i].seconds, g.moves[i].seconds), "a move's time reads back",
          std::to_string(g.moves[i].seconds) + " -> " + std::to_string(back.moves[i].seconds));
  }
  Check(GgfRecord(back) == record, "a record read back is written as the same text",
        Shown(record) + " / " + Shown(GgfRecord(back)));
}

// A refusal: one line saying what is wrong.
inline void CheckGgfRefusal(const std::string& why) {
  Check(!why.empty() && why.find('\n') == std::string::npos, "a refusal is one line", Shown(why));
}

}  // namespace orv::fuzz

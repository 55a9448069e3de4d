/*
 * Picks early moves by counting discs and then testing who holds a few named squares. The count
 * selects a group of rules, which run top to bottom, so their order matters where a position fits
 * more than one. Groups with alternatives choose among them by one number drawn before the tests.
 * A board that fits nothing, such as one with 7 discs, keeps kNoMove, which the caller must check
 * for.
 */
#include "engine_orvex/opening.h"

#include "platform/random.h"

namespace orv {
namespace {

// A square written as in the book: column letter, row digit ("C4").
constexpr Square Sq(const char* name) {
  // "C4" gives column 3 and row 4, both counted from 1. Nothing is range-checked, so names need a
  // capital letter and one digit.
  return Square{static_cast<uint8_t>(name[0] - 'A' + 1), static_cast<uint8_t>(name[1] - '0')};
}

bool Holds(const Board& board, const char* name, Side side) {
  const Square s = Sq(name);
  return board.at(s.column, s.row) == side;
}

}  // namespace

void OpeningMove(const Board& board, Side side, Square& move, double& value) {
  value = 0.0;
  move = kNoMove;
  const Side s = side, o = Opponent(side);
  int n = 0;
  for (Cell c : board.cells) n += c != kEmpty;

  if (n == 4) {
    // Neither the colours nor the side are tested here: any four discs get this answer.
    move = Sq("C4");
  } else if (n == 5) {
    // The opponent has played the first move; each rule overrides an earlier one.
    const uint32_t d = Random(2);
    if (Holds(board, "E6", o)) move = Sq(d == 0 ? "F6" : "F4");
    if (Holds(board, "F5", o)) move = Sq(d == 0 ? "F6" : "D6");
    if (Holds(board, "C4", o)) move = Sq(d == 0 ? "C3" : "E3");
    if (Holds(board, "D3", o)) move = Sq(d == 0 ? "C3" : "C5");
  } else if (n == 6) {
    const uint32_t d = Random(3);
    auto pick = [d](const char* a, const char* b, const char* c) {
      return Sq(d == 0 ? a : d == 1 ? b : c);
    };
    if (Holds(board, "E6", s) && Holds(board, "F4", o)) move = pick("C3", "D3", "E3");
    if (Holds(board, "F5", s) && Holds(board, "D6", o)) move = pick("C3", "C4", "C5");
    if (Holds(board, "C4", s) && Holds(board, "E3", o)) move = pick("F4", "F5", "F6");
    if (Holds(board, "D3", s) && Holds(board, "C5", o)) move = pick("D6", "E6", "F6");
    if (Holds(board, "E6", s) && Holds(board, "D6", o)) move = Sq("C5");
    if (Holds(board, "F5", s) && Holds(board, "F4", o)) move = Sq("E3");
    if (Holds(board, "C4", s) && Holds(board, "C5", o)) move = Sq("D6");
    if (Holds(board, "D3", s) && Holds(board, "E3", o)) move = Sq("F4");
    // These six squares account for all six discs, so the rule fits exactly one position, where D3
    // encloses D4 against D5.
    if (Holds(board, "C3", o) && Holds(board, "D4", o) && Holds(board, "E5", o) &&
        Holds(board, "C4", s) && Holds(board, "D5", s) && Holds(board, "E4", s)) {
      move = Sq("D3");
    }
  } else if (n == 8) {
    const uint32_t d = Random(4);
    int m = 0;
    for (Cell c : board.cells) m += c == s;
    // With three own discs in total, each rule below names the side's whole set, so at most one of
    // them can match.
    if (m == 3) {
      static constexpr const char* kRule1[4] = {"B3", "B4", "F6", "D6"};
      static constexpr const char* kRule2[4] = {"C2", "D2", "F6", "F4"};
      if (Holds(board, "D3", s) && Holds(board, "D4", s) && Holds(board, "E4", s)) {
        move = Sq(kRule1[d]);
      }
      if (Holds(board, "C4", s) && Holds(board, "D4", s) && Holds(board, "D5", s)) {
        move = Sq(kRule2[d]);
      }
    }
  }
}

}  // namespace orv

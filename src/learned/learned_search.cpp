#include "learned/learned_search.h"

#include <algorithm>

namespace orv::learned {
namespace {

// Searches of at least this depth try their moves best-evaluated first.
constexpr int kOrderDepth = 2;

struct Child {
  Bits own, opp;  // the child position, for the side to move there
  int square;
  int order;  // the child's leaf value for its side to move: lower first
};

// The child's pattern state (its flips are the discs the opponent lost).
inline void ChildState(const LearnedEval& eval, const PatternState& parent, Bits opp,
                       const Child& c, PatternState& child) {
  PlayPatterns(eval, parent, c.square, c.own ^ opp, child);
}

// The children of the position in ascending square order, ordered by their
// leaf value when the remaining depth pays for it.
int Children(const LearnedEval& eval, const PatternState& state, Bits own, Bits opp, Bits legal,
             int depth, Child* out) {
  int n = 0;
  for (; legal; legal &= legal - 1) {
    const int x = LowestSquare(legal);
    const BitPosition next = AfterMove(own, opp, x);
    Child& c = out[n++];
    c.own = next.own;
    c.opp = next.opp;
    c.square = x;
    c.order = 0;
    if (depth >= kOrderDepth) {
      PatternState child;
      ChildState(eval, state, opp, c, child);
      c.order = LeafValue(eval, child, c.own, c.opp);
    }
  }
  if (depth >= kOrderDepth)
    std::stable_sort(out, out + n,
                     [](const Child& a, const Child& b) { return a.order < b.order; });
  return n;
}

int Node(const LearnedEval& eval, const PatternState& state, Bits own, Bits opp, int depth,
         int alpha, int beta, bool passed, uint64_t& nodes) {
  ++nodes;
  if (depth == 0) return LeafValue(eval, state, own, opp);
  const Bits legal = LegalMoves(own, opp);
  if (!legal) {
    if (passed) return FinalValue(own, opp);
    if (!LegalMoves(opp, own)) return FinalValue(own, opp);
    PatternState passedState;
    PassPatterns(state, passedState);
    return -Node(eval, passedState, opp, own, depth, -beta, -alpha, true, nodes);
  }
  Child children[32];
  const int n = Children(eval, state, own, opp, legal, depth, children);
  int best = -kEvalLimit - 1;
  PatternState child;
  for (int i = 0; i < n; ++i) {
    ChildState(eval, state, opp, children[i], child);
    const int v = -Node(eval, child, children[i].own, children[i].opp, depth - 1, -beta,
                        -std::max(alpha, best), false, nodes);
    if (v > best) {
      best = v;
      if (best >= beta) break;
    }
  }
  return best;
}

}  // namespace

int SearchValue(const LearnedEval& eval, Bits own, Bits opp, int depth, int alpha, int beta,
                uint64_t& nodes) {
  return Node(eval, MakePatternState(eval, own, opp), own, opp, depth, alpha, beta, false, nodes);
}

int SearchValue(const LearnedEval& eval, const PatternState& state, Bits own, Bits opp, int depth,
                int alpha, int beta, uint64_t& nodes) {
  return Node(eval, state, own, opp, depth, alpha, beta, false, nodes);
}

LearnedSearchResult SearchLearned(const LearnedEval& eval, Bits own, Bits opp, int depth) {
  LearnedSearchResult r;
  const Bits legal = LegalMoves(own, opp);
  if (!legal && !LegalMoves(opp, own)) {  // the game is over, at any depth
    r.value = FinalValue(own, opp);
    r.nodes = 1;
    return r;
  }
  const PatternState state = MakePatternState(eval, own, opp);
  if (depth == 0 || !legal) {
    r.value = Node(eval, state, own, opp, depth, -kEvalLimit - 1, kEvalLimit + 1, false, r.nodes);
    return r;
  }
  ++r.nodes;
  Child children[32];
  const int n = Children(eval, state, own, opp, legal, depth, children);
  int best = -kEvalLimit - 1;
  PatternState child;
  for (int i = 0; i < n; ++i) {
    ChildState(eval, state, opp, children[i], child);
    const int v = -Node(eval, child, children[i].own, children[i].opp, depth - 1, -kEvalLimit - 1,
                        -best, false, r.nodes);
    if (v > best) {
      best = v;
      r.move = children[i].square;
    }
  }
  r.value = best;
  return r;
}

}  // namespace orv::learned

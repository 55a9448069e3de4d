#pragma once
// The learned evaluation of the repository's weights file, read once; a file
// that cannot be read ends the benchmark with its one-line message.

#include "learned/learned_eval.h"

namespace orv {

const learned::LearnedEval& ShippedLearnedEval();

}  // namespace orv

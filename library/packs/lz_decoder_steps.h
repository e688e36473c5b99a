// The LZ decoder's step table: the state numbers of the steps that decode the unchecked groups,
// made from a step's pattern of literals and copies and the literals still waiting before it, and
// the one list of states that the jump table and the portable switch are both generated from.
#pragma once

#include <cstdint>

#include "packs/lz_format.h"

namespace lzsteps {

using lzformat::kGroupItems;

// The unchecked groups decode each group of 16 items in five steps of three items and a last step
// of one. Every step is code made for its pattern of literals and copies and for the number of
// literals before it whose table entries still wait for bytes (0, 1 or 2), so the literal
// bookkeeping is settled when the code is compiled. The only branch that follows the data is the
// jump from each step to the next, taken from the step's own code so that the processor predicts
// it from the steps before: regular data such as pictures, where a literal and a copy alternate,
// then runs without mispredictions. (Steps of two items measured slower for their twice as many
// jumps, steps of four for their three times larger code.)
constexpr unsigned kStepItems = 3;
constexpr unsigned kSteps = kGroupItems / kStepItems;  // and one item left for the last step
constexpr unsigned kStepPatterns = 1u << kStepItems;
constexpr unsigned kPendingCounts = 3;  // literals waiting before a step: 0, 1 or 2
constexpr unsigned kLastStep = kPendingCounts * kStepPatterns;  // first state of one-item steps

// Literals waiting for their table entry after the first `items` items of `pattern` (bit i set:
// item i is a copy). A copy settles them all; a third literal in a row settles the first of them,
// whose three hashed bytes are then known, in the order the encoder inserts them.
constexpr unsigned PendingAfter(unsigned pending, unsigned pattern, unsigned items) {
    for (unsigned i = 0; i < items; ++i)
        pending = (pattern >> i) & 1u ? 0u : (pending == 2 ? 2u : pending + 1);
    return pending;
}

// Literals from item `from` of the step up to its next copy or its end.
constexpr unsigned LiteralRun(unsigned pattern, unsigned from, unsigned items) {
    unsigned run = 0;
    while (from + run < items && !((pattern >> (from + run)) & 1u))
        ++run;
    return run;
}

// The state of the step that decodes the next items of control, with `pending` literals waiting.
constexpr unsigned StepState(unsigned pending, uint32_t control) {
    return pending * kStepPatterns + (control & (kStepPatterns - 1));
}
constexpr unsigned LastStepState(unsigned pending, uint32_t control) {
    return kLastStep + pending * 2 + (control & 1u);  // two patterns: a literal or a copy
}

// Every step as (state, items, literals waiting before it, pattern): states 0-23 are the
// three-item steps, 24-29 the last item of a group.
// clang-format off
#define ARDELIX_LZ_STEPS(X)                                                                      \
    X(0, 3, 0, 0) X(1, 3, 0, 1) X(2, 3, 0, 2) X(3, 3, 0, 3) X(4, 3, 0, 4) X(5, 3, 0, 5)          \
    X(6, 3, 0, 6) X(7, 3, 0, 7) X(8, 3, 1, 0) X(9, 3, 1, 1) X(10, 3, 1, 2) X(11, 3, 1, 3)        \
    X(12, 3, 1, 4) X(13, 3, 1, 5) X(14, 3, 1, 6) X(15, 3, 1, 7) X(16, 3, 2, 0) X(17, 3, 2, 1)    \
    X(18, 3, 2, 2) X(19, 3, 2, 3) X(20, 3, 2, 4) X(21, 3, 2, 5) X(22, 3, 2, 6) X(23, 3, 2, 7)    \
    X(24, 1, 0, 0) X(25, 1, 0, 1) X(26, 1, 1, 0) X(27, 1, 1, 1) X(28, 1, 2, 0) X(29, 1, 2, 1)
// clang-format on
#define ARDELIX_LZ_STATE_MATCHES(state, items, before, pattern)                    \
    static_assert(state == (items == kStepItems ? StepState(before, pattern)       \
                                                : LastStepState(before, pattern)), \
                  "the step list must follow StepState and LastStepState");
ARDELIX_LZ_STEPS(ARDELIX_LZ_STATE_MATCHES)
#undef ARDELIX_LZ_STATE_MATCHES

}  // namespace lzsteps

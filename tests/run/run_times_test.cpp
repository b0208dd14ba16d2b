#include "run/RunTimes.h"

#include <gtest/gtest.h>

namespace torvex {

// The read-outs' and the bars' arithmetic on the shape of a test alone.
TEST(RunTimes, TotalRemainingAndLiveTimes) {
    const std::vector<TIME_LIST> three60 = {{3, 60}};
    const std::vector<TIME_LIST> seq = {{2, 10}, {0, 30}, {3, 20}};
    const struct {
        const char* name;
        std::vector<TIME_LIST> lists;
        TIME_POS pos;
        int64_t total, remaining;
        int64_t stepLeft, live; // the live estimate with that much left of the current step
    } cases[] = {
        {"one step: no gap", {{1, 60}}, {0, 0}, 60, 60, 60, 60},
        {"three steps from the first", three60, {0, 0}, 180, 190, 30, 2 * 65 + 30},
        {"three steps from the last", three60, {0, 2}, 60, 60, 60, 60},
        {"past the end", three60, {0, 3}, 0, 0, 0, 180},
        {"no steps", {{0, 60}}, {0, 0}, 0, 0, 0, 0},
        // Later entries count whole, their gaps included; an empty entry adds nothing.
        {"sequence, first entry", seq, {0, 0}, 2 * 10 + 3 * 20, 2 * 15 - 5 + 3 * 25, 4, 15 + 3 * 25 + 4},
        {"sequence, second step", seq, {0, 1}, 10 + 60, 10 + 75, 10, 75 + 10},
        {"sequence, last entry", seq, {2, 1}, 40, 45, 20, 25 + 20},
        // A remaining time the instrument gives above the step's own is not counted.
        {"instrument says more than the step", three60, {0, 0}, 180, 190, 61, 130},
        {"no such entry", seq, {5, 0}, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TimeFrom(c.lists, c.pos, 0), c.total);
        EXPECT_EQ(TimeFrom(c.lists, c.pos, kStepGap), c.remaining);
        EXPECT_EQ(LiveRemaining(c.lists, c.pos, c.stepLeft), c.live);
    }
}

// The bars count from where the run began: a sequence started at its third
// entry is not two thirds done, and a stopped step starts again from nothing.
TEST(RunTimes, ProgressCountsFromWhereTheRunBegan) {
    const std::vector<TIME_LIST> seq = {{8, 10}, {8, 10}, {4, 10}};
    CRunProgress p = ProgressFrom(seq, {2, 0}, {2, 0}, 0, TimeFrom(seq, {2, 0}, kStepGap));
    EXPECT_EQ(p.nStepsDone, 0);
    EXPECT_EQ(p.nStepsTotal, 4);
    EXPECT_EQ(p.lTimeDone, 0);

    p = ProgressFrom(seq, {0, 0}, {1, 3}, 4, LiveRemaining(seq, {1, 3}, 6));
    EXPECT_EQ(p.nStepsDone, 11);
    EXPECT_EQ(p.nStepsTotal, 20);
    EXPECT_EQ(p.lStepDone, 4);
    EXPECT_EQ(p.lStepTime, 10);
    EXPECT_EQ(p.lTimeTotal, 20 * 15 - 5);
    EXPECT_EQ(p.lTimeDone, p.lTimeTotal - LiveRemaining(seq, {1, 3}, 6));

    const std::vector<TIME_LIST> one = {{1, 60}};
    p = ProgressFrom(one, {0, 0}, {0, 0}, 0, TimeFrom(one, {0, 0}, kStepGap));
    EXPECT_EQ(p.nStepsDone, 0);
    EXPECT_EQ(p.lTimeDone, 0);
    EXPECT_EQ(p.lStepDone, 0);

    EXPECT_EQ(ProgressFrom({}, {0, 0}, {0, 0}, 0, 0), CRunProgress());
}

} // namespace torvex

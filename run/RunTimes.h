#pragma once

#include "run/RunView.h"

#include <cstdint>
#include <vector>

namespace torvex {

// The time arithmetic of the run panel, on the shape of a test alone: the
// read-outs and the progress bars count the same steps the same way.

// Seconds counted for the change from one step to the next.
constexpr int64_t kStepGap = 5;

// One list of steps of a test (a condition, or an entry of a sequence): how
// many steps, and the test time of its first step (every step of a
// condition has the same test time).
struct TIME_LIST {
    int64_t nSteps = 0;
    int64_t lTestTime = 0;
};

// A position in a test: list (entry) and step, both from 0.
struct TIME_POS {
    int32_t nList = 0;
    int64_t nStep = 0;
};

// Seconds from step pos.nStep of list pos.nList to the end of the test with
// lGap between steps: 0 for the total time, kStepGap for the remaining
// estimate. A list whose steps are all behind counts nothing of its own.
int64_t TimeFrom(const std::vector<TIME_LIST>& lists, TIME_POS pos, int64_t lGap);

// The remaining estimate while step pos runs and the instrument says
// lStepLeft seconds of it are left: the steps after it with their gaps,
// plus what is left of it (when that is no more than its test time).
int64_t LiveRemaining(const std::vector<TIME_LIST>& lists, TIME_POS pos, int64_t lStepLeft);

// Where a run stands for the progress bars: from start (where the run
// began, or where it would begin) to the end of the test, at pos, with
// lStepDone seconds of the current step done and lRemaining seconds left.
CRunProgress ProgressFrom(const std::vector<TIME_LIST>& lists, TIME_POS start, TIME_POS pos,
                          int64_t lStepDone, int64_t lRemaining);

} // namespace torvex

/*
 * Counts steps and seconds from a position in a test's step lists to the end, for the run panel's
 * read-outs and progress bars; each function gives zero when the list index is out of range, so an
 * empty test or a bad position shows nothing.
 */
#include "run/RunTimes.h"

#include <algorithm>

namespace torvex {

namespace {

bool Valid(const std::vector<TIME_LIST>& lists, TIME_POS pos) {
    return pos.nList >= 0 && size_t(pos.nList) < lists.size();
}

// Steps from pos to the end of the test.
int64_t StepsFrom(const std::vector<TIME_LIST>& lists, TIME_POS pos) {
    if (!Valid(lists, pos)) return 0;
    int64_t n = std::max<int64_t>(0, lists[size_t(pos.nList)].nSteps - pos.nStep);
    for (size_t k = size_t(pos.nList) + 1; k < lists.size(); ++k)
        n += lists[k].nSteps;
    return n;
}

} // namespace

int64_t TimeFrom(const std::vector<TIME_LIST>& lists, TIME_POS pos, int64_t lGap) {
    if (!Valid(lists, pos)) return 0;
    const TIME_LIST& cur = lists[size_t(pos.nList)];
    const int64_t n = std::max<int64_t>(0, cur.nSteps - pos.nStep);
    // Gaps fall only between steps: lists {3 steps, 10 s} and {2 steps, 20 s} from {0,1} with gap
    // 5 give 2*15-5 = 25 for this list, plus 2*25 = 50, so 75.
    int64_t v = n * (cur.lTestTime + lGap) - (n > 0 ? lGap : 0);
    for (size_t k = size_t(pos.nList) + 1; k < lists.size(); ++k)
        v += lists[k].nSteps * (lists[k].lTestTime + lGap);
    return v;
}

int64_t LiveRemaining(const std::vector<TIME_LIST>& lists, TIME_POS pos, int64_t lStepLeft) {
    if (!Valid(lists, pos)) return 0;
    const TIME_LIST& cur = lists[size_t(pos.nList)];
    const int64_t N = cur.nSteps, i = pos.nStep, T = cur.lTestTime;
    int64_t v = (N - i >= 1) ? (N - i - 1) * (T + kStepGap) : N * T;
    for (size_t k = size_t(pos.nList) + 1; k < lists.size(); ++k)
        v += lists[k].nSteps * (lists[k].lTestTime + kStepGap);
    // A step-left value above the step's test time adds nothing to the estimate.
    if (lStepLeft <= T) v += lStepLeft;
    return v;
}

CRunProgress ProgressFrom(const std::vector<TIME_LIST>& lists, TIME_POS start, TIME_POS pos,
                          int64_t lStepDone, int64_t lRemaining) {
    CRunProgress p;
    if (Valid(lists, pos)) p.lStepTime = lists[size_t(pos.nList)].lTestTime;
    p.lStepDone = std::clamp<int64_t>(lStepDone, 0, p.lStepTime);
    p.nStepsTotal = int32_t(StepsFrom(lists, start));
    // The steps done are the total minus those left from pos, clamped so that a pos before start
    // reads zero.
    p.nStepsDone = int32_t(std::clamp<int64_t>(p.nStepsTotal - StepsFrom(lists, pos), 0, p.nStepsTotal));
    p.lTimeTotal = TimeFrom(lists, start, kStepGap);
    p.lTimeDone = std::clamp<int64_t>(p.lTimeTotal - std::max<int64_t>(0, lRemaining), 0, p.lTimeTotal);
    return p;
}

} // namespace torvex

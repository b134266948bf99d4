#pragma once

#include "plotter/ProbeFsm.h"

// A tenth of the shipped probe timings, except the floor and the answer
// window, which set what counts as an answer.
inline rvsvg::ProbeDurations shortProbeDurations()
{
    rvsvg::ProbeDurations d;
    d.budgetMs = 2000;
    d.retryMs = 300;
    d.floorMs = 50;
    d.bootHoldCapMs = 1000;
    d.quietMs = 150;
    d.bootHoldDefaultMs = 250;
    d.answerWindowMs = 300;
    return d;
}

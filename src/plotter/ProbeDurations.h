#pragma once

namespace rv::plotter {

// The probe's timings in milliseconds, set per instance.
struct ProbeDurations
{
    int budgetMs = 20000;  // total time allowed for querying
    int retryMs = 3000;  // between query rounds
    int floorMs = 250;  // earliest evaluation while listening
    int bootHoldCapMs = 10000;  // longest hold while the controller boots
    int quietMs = 1500;  // silence after boot output before querying
    int bootHoldDefaultMs = 2500;  // wait for boot evidence after a reset pulse
    int answerWindowMs = 300;  // a status report this soon after a query answers it
};

}  // namespace rv::plotter

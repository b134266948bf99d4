#pragma once

#include "plotter/JNetworkManager.h"
#include "plotter/LinkTuning.h"
#include "plotter/ProbeFsm.h"

// A tenth of the shipped probe timings, except the floor and the answer
// window, which set what counts as an answer.
inline rv::plotter::ProbeDurations shortProbeDurations()
{
    rv::plotter::ProbeDurations d;
    d.budgetMs = 2000;
    d.retryMs = 300;
    d.floorMs = 50;
    d.bootHoldCapMs = 1000;
    d.quietMs = 150;
    d.bootHoldDefaultMs = 250;
    d.answerWindowMs = 300;
    return d;
}

// The shipped USB protocol with every wait shortened.
inline rv::plotter::JNetworkManager::Tuning shortUsbTuning()
{
    rv::plotter::JNetworkManager::Tuning t;
    t.listenWindowMs = 400;
    t.minListenWindowMs = 100;
    t.reprobeDelayMs = 100;
    t.bootHoldMs = 300;
    t.resetPulseMs = 50;
    t.quarantineBaseMs = 300;
    t.quarantineMaxMs = 1200;
    t.usbSetupSettleMs = 300;
    t.firmwareQueryDelayMs = 100;
    t.statusQueryDelayMs = 150;
    t.probe = shortProbeDurations();
    t.probe.budgetMs = 1200;
    t.probe.retryMs = 250;
    return t;
}

#pragma once

#include <QString>

#include <memory>

namespace rv::plotter {

class SdOpToken;

// Who asked for a plot. 1 is not produced by any caller.
enum class PlotStartOrigin : int { UserRun = 0, Unused = 1, AutoPlot = 2, QueueAuto = 3, QueueImmediate = 4 };

// How a plot start attempt ended.
enum class PlotStartOutcome : int { Started = 0, StartedCompleted = 1, Failed = 2, Unconfirmed = 3 };

struct PlotStartResult
{
    bool accepted = false;
    quint64 attemptId = 0;  // 0 when refused
    QString reason;  // the refusal text
};

// The plot start being followed: at most one at a time.
struct PlotStartAttempt
{
    quint64 attemptId = 0;  // 0: none pending
    QString path;
    PlotStartOrigin origin = PlotStartOrigin::UserRun;
    int transport = 0;  // the link's numbering: 0 USB, 1 Wi-Fi
    qint64 startedAtMs = 0;
    std::shared_ptr<SdOpToken> sdToken;
    bool homingBeforeRun = false;
    bool homingDone = false;
    bool extendedForHome = false;
};

// A card file the controller can run: a G-code suffix, in any case.
bool isPlottableSdPath(const QString &sdPath);

// Two card paths name the same file: trimmed, without a leading "/sd/" (or
// else one "/"), and without the completion mark "✓" that the controller puts
// before the last component of a file it ran.
bool sameSdPath(const QString &a, const QString &b);

// Why a card path can't go into a controller command line ("$SD/Run=",
// "$SD/Delete="): a line break would add a command of its own and ".." would
// leave the card. Empty when usable.
QString unusableSdCommandPath(const QString &path);

}  // namespace rv::plotter

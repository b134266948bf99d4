#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include "plottersim/CardController.h"
#include "plottersim/SerialSim.h"

namespace rv::plottersim {

// The controller's machine over the serial line, beside the card it runs
// files from. Answers:
//   "$SD/Run=p"  -> "ok" and the job runs: Run frames with "|SD:<pct>,/sd/p",
//                   then "[MSG:INFO: /sd/p file job succeeded]", Idle, and the
//                   card file renamed with the completion mark "✓"; a file
//                   not on the card "error:65"; setRunRefusal(n) "error:n"
//   "!" / "~"    -> Hold (the job pauses) / Run again, from Run / Hold
//   0x18         -> the job stops, Idle, and the boot banner "Grbl …"
//   "$h"         -> Home, after homingMs "[MSG:INFO: Homing done]", Idle and
//                   "ok"; setHomeRefused(true) answers "error:120"
//   "$X"         -> Idle, "ok"
//   "$ESP903"    -> "1" when homed, else "0", then "ok"
//   "$ESP444=Restart" -> the reboot output of boot::reboot(), then Idle
//   "$SD/Delete=/p" -> the path leaves the card and "ok"; absent "error:65";
//                   setDeleteError(n) "error:n"
// With setHomingBeforeRun, an unhomed run first announces
// "[MSG:INFO: Unhomed - homing before file run: /sd/p]" in Home and then
// homes, fails with "ALARM:9", or can't open the file afterwards.
class MachineController : public QObject
{
    Q_OBJECT

public:
    enum class HomingBeforeRun { Off, Homes, Alarm9, CannotOpen };

    MachineController(SerialSim &sim, CardController &card, QObject *parent = nullptr);

    // How long a file job runs (default 600 ms) and a homing lasts (300 ms).
    void setRunMs(int ms) { m_runMs = ms; }
    void setHomingMs(int ms) { m_homingMs = ms; }
    void setRunRefusal(int code) { m_runRefusal = code; }
    void setHomingBeforeRun(HomingBeforeRun mode) { m_homingBeforeRun = mode; }
    void setHomeRefused(bool refused) { m_homeRefused = refused; }
    void setDeleteError(int code) { m_deleteError = code; }
    void setHomed(bool homed) { m_homed = homed; }
    // A controller that leaves a running job alone on "!".
    void setFeedHoldIgnored(bool ignored) { m_feedHoldIgnored = ignored; }
    // A run that ends without the "file job succeeded" line: only the card's
    // completion mark tells that it finished.
    void setSuccessLineSent(bool sent) { m_successLineSent = sent; }
    // A run that stops half-way with "ALARM:3" and the Alarm state.
    void setAlarmMidRun(bool alarm) { m_alarmMidRun = alarm; }
    // Replaces the "1" or "0" before the "ok" of "$ESP903"; empty: the digit.
    void setHomedAnswer(const QByteArray &answer) { m_homedAnswer = answer; }
    // The controller resets by itself (a brown-out, a crash): a running job
    // stops where it is, the automatic reports stop, and the reboot output of
    // boot::reboot() follows.
    void resetNow();
    bool homed() const { return m_homed; }
    QString runningFile() const { return m_jobPath; }
    int jobsSucceeded() const { return m_jobsSucceeded; }

private:
    bool handle(const QByteArray &line);
    void answer(const QList<QByteArray> &lines);
    void setState(const QByteArray &state, bool sendFrame);
    void run(const QString &path);
    void startJob();
    void onJobTick();
    void stopJob();
    void homeThen(std::function<void()> after);

    SerialSim &m_sim;
    CardController &m_card;
    QTimer m_jobTimer;
    QTimer m_homingTimer;
    std::function<void()> m_afterHoming;
    int m_runMs = 600;
    int m_homingMs = 300;
    int m_runRefusal = 0;
    int m_deleteError = 0;
    HomingBeforeRun m_homingBeforeRun = HomingBeforeRun::Off;
    bool m_homeRefused = false;
    bool m_homed = false;
    bool m_feedHoldIgnored = false;
    bool m_successLineSent = true;
    bool m_alarmMidRun = false;
    QByteArray m_homedAnswer;
    QString m_jobPath;
    int m_jobPercent = 0;
    int m_jobsSucceeded = 0;
};

}  // namespace rv::plottersim

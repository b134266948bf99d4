#pragma once

#include <QTimer>

#include <functional>

namespace rv::document {

// The debounced trigger of the controller's output runs: the one pending run
// and whether it is an export render. GUI thread only.
class GenerationTrigger
{
public:
    // run is called when the pending run is due.
    explicit GenerationTrigger(std::function<void()> run);

    // Moves the pending run to a second from now; the latest call decides
    // whether it is an export render.
    void start(bool forExport);
    // A run waits on the timer.
    bool isWaiting() const { return m_timer.isActive(); }
    // The waiting run, if any, won't come.
    void drop();

    bool forExportPending() const { return m_forExportPending; }
    void setForExportPending(bool pending) { m_forExportPending = pending; }

private:
    QTimer m_timer;
    bool m_forExportPending = false;
};

}  // namespace rv::document

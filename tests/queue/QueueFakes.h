#pragma once

#include <QObject>

namespace rv::test {

// The modal registry as the queue reads it: four flags and one change signal.
class FakeModalRegistry : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool hasEditorSession MEMBER hasEditorSession NOTIFY changed)
    Q_PROPERTY(bool replaySuspended MEMBER replaySuspended NOTIFY changed)
    Q_PROPERTY(bool hasSystemBusyModal MEMBER hasSystemBusyModal NOTIFY changed)
    Q_PROPERTY(bool hasUserReviewModal MEMBER hasUserReviewModal NOTIFY changed)

public:
    bool hasEditorSession = false;
    bool replaySuspended = false;
    bool hasSystemBusyModal = false;
    bool hasUserReviewModal = false;

    void setEditorOpen(bool open)
    {
        hasEditorSession = open;
        emit changed();
    }

signals:
    void changed();
};

// The project manager's unsaved authored work.
class FakeProjectManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool hasUnsavedAuthoredWork MEMBER hasUnsavedAuthoredWork NOTIFY hasUnsavedAuthoredWorkChanged)

public:
    bool hasUnsavedAuthoredWork = false;

    void setUnsaved(bool unsaved)
    {
        hasUnsavedAuthoredWork = unsaved;
        emit hasUnsavedAuthoredWorkChanged();
    }

signals:
    void hasUnsavedAuthoredWorkChanged();
};

}  // namespace rv::test

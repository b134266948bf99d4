#pragma once

#include "document/AuthoredWorkState.h"
#include "queue/QueueModalState.h"

namespace rv::test {

// The modal registry as the queue reads it: four flags and one change signal.
class FakeModalRegistry : public queue::QueueModalState
{
    Q_OBJECT

public:
    bool editorSession = false;
    bool replay = false;
    bool systemBusy = false;
    bool userReview = false;

    bool hasEditorSession() const override { return editorSession; }
    bool replaySuspended() const override { return replay; }
    bool hasSystemBusyModal() const override { return systemBusy; }
    bool hasUserReviewModal() const override { return userReview; }

    void setEditorOpen(bool open)
    {
        editorSession = open;
        emit changed();
    }
};

// The project manager's unsaved authored work.
class FakeProjectManager : public rv::document::AuthoredWorkState
{
    Q_OBJECT

public:
    bool unsaved = false;

    bool hasUnsavedAuthoredWork() const override { return unsaved; }

    void setUnsaved(bool value)
    {
        unsaved = value;
        emit hasUnsavedAuthoredWorkChanged();
    }
};

}  // namespace rv::test

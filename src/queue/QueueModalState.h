#pragma once

#include <QObject>

namespace rv::queue {

// The open dialogs and editor sessions unattended queue work waits for. The
// application's modal registry, a floor above, answers it.
class QueueModalState : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual bool hasUserReviewModal() const = 0;
    virtual bool hasSystemBusyModal() const = 0;
    virtual bool hasEditorSession() const = 0;
    virtual bool replaySuspended() const = 0;

signals:
    void changed();
};

}  // namespace rv::queue

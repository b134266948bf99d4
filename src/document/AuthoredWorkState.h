#pragma once

#include <QObject>

namespace rv::document {

// Whether work the user authored here (templates built or edited) is held by
// no saved file yet. The project manager answers it; the job queue, on the
// same floor, holds a template job while it is so.
class AuthoredWorkState : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual bool hasUnsavedAuthoredWork() const = 0;

signals:
    void hasUnsavedAuthoredWorkChanged();
};

}  // namespace rv::document

#pragma once

#include <QAbstractItemModelTester>

#include "rvtest/MessageCapture.h"

// Runs Qt's model checker over every change of a model while it lives. The
// checker logs what it finds, so the test expects no message at the end.
class ModelChecker
{
public:
    explicit ModelChecker(QAbstractItemModel *model)
        : m_tester(model, QAbstractItemModelTester::FailureReportingMode::Warning)
    { }

    QStringList complaints() const { return m_log.messages(); }

private:
    rv::test::MessageCapture m_log;
    QAbstractItemModelTester m_tester;
};

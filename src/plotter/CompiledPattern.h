#pragma once

#include <QRegularExpression>
#include <QString>

namespace rv::plotter {

// A regular expression compiled now. Kept in a function-local static it is
// compiled once for the process, safely against concurrent first use.
inline QRegularExpression compiledPattern(
    const QString &pattern, QRegularExpression::PatternOptions options = QRegularExpression::NoPatternOption)
{
    QRegularExpression expression(pattern, options);
    expression.optimize();
    return expression;
}

}  // namespace rv::plotter

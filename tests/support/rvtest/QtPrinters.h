/*
 * GoogleTest finds these overloads by argument-dependent lookup on Qt's global types, so they
 * belong in the global namespace.
 */
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <ostream>

// Readable GoogleTest failure output for Qt's string types.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

// Longer data is cut at 400 bytes, with dots after the closing quote.
inline void PrintTo(const QByteArray &bytes, std::ostream *out)
{
    *out << '"' << bytes.left(400).toStdString() << (bytes.size() > 400 ? "\"..." : "\"");
}

inline void PrintTo(const QStringList &list, std::ostream *out)
{
    *out << '[' << list.join(QStringLiteral(", ")).toStdString() << ']';
}

#pragma once

#include <QString>
#include <QStringList>
#include <QUuid>

// What the store kill test and its saving child agree on: the files the
// child saves and the name it gives them in each round. The name carries a
// payload made of the round number, so a save cut short can't pass for a
// whole one; it stays within the 200 characters a tool's or toolset's name
// may have when read back.
namespace rv::test::storeRounds {

inline const QString kToolID = QStringLiteral("{0000a137-0000-0000-0000-000000000001}");
inline const QUuid kToolsetUuid {QStringLiteral("{0000a137-0000-0000-0000-000000000002}")};
inline const QString kPaletteFile = QStringLiteral("KilledSave.json");
inline const QString kProfileFile = QStringLiteral("KilledSave.json");

inline QString roundName(int round)
{
    return QString::number(round) + QLatin1Char(':') + QString::number(round).repeated(40);
}

// The round a name was saved in, or -1 when the name isn't one roundName
// gives.
inline int roundOf(const QString &name)
{
    bool ok = false;
    const int round = name.section(QLatin1Char(':'), 0, 0).toInt(&ok);
    return ok && name == roundName(round) ? round : -1;
}

}  // namespace rv::test::storeRounds

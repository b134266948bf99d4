/*
 * Builds the log's opening blocks and passes each to the logger as one string. A single
 * writeLine() call takes the lock once, so lines from other threads can't land inside a block. The
 * blocks bypass formatLogLine() and so carry no timestamp or level.
 */
#include "app/SessionLogHeader.h"

#include <QDateTime>
#include <QFile>
#include <QStringList>
#include <QSysInfo>

#include "app/SessionLogger.h"

namespace rv::app {

namespace {

const QString &rule()
{
    static const QString line(47, QChar(0x2550));
    return line;
}

}  // namespace

QString hardwareModelName()
{
    QFile file(QStringLiteral("/sys/class/dmi/id/product_name"));
    if (file.open(QIODevice::ReadOnly)) {
        QByteArray bytes = file.read(256);
        // Cuts at the first NUL byte, if there is one: "X1\0\0" becomes "X1". trimmed() then drops
        // the trailing newline.
        bytes.truncate(bytes.indexOf('\0') < 0 ? bytes.size() : bytes.indexOf('\0'));
        const QString model = QString::fromLatin1(bytes).trimmed();
        if (!model.isEmpty())
            return model;
    }
    // Reached when the file can't be opened, as on systems without this Linux path, and when the
    // name is blank.
    return QStringLiteral("Unknown Mac");
}

void writeSessionLogHeader(SessionLogger *logger, const QString &versionText)
{
    if (!logger)
        return;
    const QStringList lines {
        rule(),
        QStringLiteral("  Rivvel Vantor - Session Log"),
        QStringLiteral("  Version: %1").arg(versionText),
        QStringLiteral("  OS: %1 (%2)")
            .arg(QSysInfo::prettyProductName(), QSysInfo::currentCpuArchitecture()),
        QStringLiteral("  Hardware: %1").arg(hardwareModelName()),
        QStringLiteral("  Started: %1").arg(QDateTime::currentDateTime().toString(Qt::ISODate)),
        rule(),
    };
    logger->writeLine(lines.join(QLatin1Char('\n')));
}

void writeSessionLogEnvironment(SessionLogger *logger, const QString &gpu, const QString &display,
    const QString &qtVersion, const QString &machineName)
{
    if (!logger)
        return;
    // No rule at the top: the one that ends the header block serves both when this block follows
    // directly.
    const QStringList lines {
        QStringLiteral("  GPU: %1").arg(gpu),
        QStringLiteral("  Display: %1").arg(display),
        QStringLiteral("  Qt: %1").arg(qtVersion),
        QStringLiteral("  Machine: %1").arg(machineName),
        rule(),
    };
    logger->writeLine(lines.join(QLatin1Char('\n')));
}

}  // namespace rv::app

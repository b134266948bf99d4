/*
 * Compares and vets card paths purely as text, without asking the card. sameSdPath() brings both
 * sides to one form first, while unusableSdCommandPath() strips the same prefixes but checks the
 * rest untrimmed and with a mark left in.
 */
#include "plotter/PlotStart.h"

#include <QStringList>

#include "plotter/UploadRequest.h"

namespace rv::plotter {

namespace {

constexpr QChar kCompletionMark(0x2713);

QString comparableSdPath(const QString &path)
{
    QString out = path.trimmed();
    // The longer prefix goes first, or "/sd/a.nc" would lose just its slash and become "sd/a.nc".
    if (out.startsWith(QLatin1String("/sd/")))
        out.remove(0, 4);
    else if (out.startsWith(QLatin1Char('/')))
        out.remove(0, 1);
    // Without a slash this is -1, so the name starts at 0. "/sd/dir/✓a.nc" ends up as "dir/a.nc".
    const qsizetype slash = out.lastIndexOf(QLatin1Char('/'));
    if (out.mid(slash + 1).startsWith(kCompletionMark))
        out.remove(slash + 1, 1);
    return out;
}

}  // namespace

bool isPlottableSdPath(const QString &sdPath)
{
    static const QStringList kSuffixes
        = {QStringLiteral(".gcode"), QStringLiteral(".nc"), QStringLiteral(".gc"), QStringLiteral(".ngc")};
    for (const QString &suffix : kSuffixes) {
        if (sdPath.endsWith(suffix, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

bool sameSdPath(const QString &a, const QString &b)
{
    const QString left = comparableSdPath(a);
    // Two empty paths do not count as the same file.
    return !left.isEmpty() && left == comparableSdPath(b);
}

QString unusableSdCommandPath(const QString &path)
{
    // A leading "/" is the controller's own way to write a card path.
    QString relative = path;
    if (relative.startsWith(QLatin1String("/sd/")))
        relative.remove(0, 4);
    else if (relative.startsWith(QLatin1Char('/')))
        relative.remove(0, 1);
    return unusableCardPathReason(QString(), relative);
}

}  // namespace rv::plotter

/*
 * Formats the version text, splits a version into numbers and gives Qt the names from which it
 * derives settings and standard paths.
 */
#include "app/AppIdentity.h"

#include <QCoreApplication>
#include <QStringList>

namespace rv::app {

QString applicationVersionText()
{
    return QStringLiteral("Rivvel Vantor Software - %1").arg(QLatin1String(kBareVersion));
}

std::array<int, 3> splitAppVersion(const QString &version)
{
    const QStringList parts = version.split(QLatin1Char('.'));
    std::array<int, 3> numbers {0, 0, 0};
    // Parts after the third are ignored, and a suffix spoils its whole part: "4.1.91-b" gives {4,
    // 1, 0}.
    for (int i = 0; i < 3 && i < parts.size(); ++i) {
        bool ok = false;
        const int value = parts.at(i).toInt(&ok, 10);
        numbers[i] = ok ? value : 0;
    }
    return numbers;
}

void applyApplicationIdentity()
{
    QCoreApplication::setOrganizationName(QLatin1String(kOrganizationName));
    QCoreApplication::setOrganizationDomain(QStringLiteral(RV_ORGANIZATION_DOMAIN));
    QCoreApplication::setApplicationName(QLatin1String(kApplicationName));
}

}  // namespace rv::app

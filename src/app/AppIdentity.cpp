#include "app/AppIdentity.h"

#include <QCoreApplication>

namespace rv {

QString applicationVersionText()
{
    return QStringLiteral("Rivvel Vantor Software - %1").arg(QLatin1String(kBareVersion));
}

void applyApplicationIdentity()
{
    QCoreApplication::setOrganizationName(QLatin1String(kOrganizationName));
    QCoreApplication::setOrganizationDomain(QStringLiteral(RV_ORGANIZATION_DOMAIN));
    QCoreApplication::setApplicationName(QLatin1String(kApplicationName));
}

}  // namespace rv

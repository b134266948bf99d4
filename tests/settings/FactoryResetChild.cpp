// Child process of the factory-reset test: factoryReset() ends the process
// it runs in and relaunches the program, so it cannot run inside the test.
// The relaunched copy only reports the arguments it was given.
#include "settings/JSettings.h"

#include <QCoreApplication>
#include <QSaveFile>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Rivvel"));
    QCoreApplication::setApplicationName(QStringLiteral("Rivvel Vantor"));

    if (qEnvironmentVariableIsSet("RV_FACTORY_RESET_RELAUNCHED")) {
        QSaveFile report(qEnvironmentVariable("RV_FACTORY_RESET_REPORT"));
        if (!report.open(QIODevice::WriteOnly))
            return 2;
        report.write(QCoreApplication::arguments().mid(1).join(QLatin1Char('\n')).toUtf8());
        return report.commit() ? 0 : 2;
    }
    qputenv("RV_FACTORY_RESET_RELAUNCHED", "1");
    rv::settings::JSettings settings;
    settings.factoryReset();
}

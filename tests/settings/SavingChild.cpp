// Child process of the kill test: saves the settings over and over, each
// round writing a number and a payload made of that number, until it is
// killed. It prints each round it has saved, so the test knows it is running.
#include "settings/JSettings.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Rivvel"));
    QCoreApplication::setApplicationName(QStringLiteral("Rivvel Vantor"));
    rv::settings::JSettings settings;
    for (int round = settings.value(QStringLiteral("probe/round"), 0).toInt() + 1;; ++round) {
        settings.setValue(QStringLiteral("probe/round"), round);
        settings.setValue(QStringLiteral("probe/payload"), QString::number(round).repeated(2000));
        settings.sync();
        std::printf("%d\n", round);
        std::fflush(stdout);
    }
}

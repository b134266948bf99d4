/*
 * Passes the command line and the main QML URL to runApplication(), whose result becomes the exit
 * code.
 */
#include <QUrl>

#include "app/ApplicationEntry.h"

int main(int argc, char *argv[])
{
    return rv::app::runApplication(argc, argv, QUrl(QString::fromLatin1(rv::app::kMainQmlUrl)));
}

// The program with a QML root that can't be created.
#include <QUrl>

#include "app/ApplicationEntry.h"

int main(int argc, char *argv[])
{
    return rv::runApplication(argc, argv, QUrl(QStringLiteral("qrc:/no-such-root.qml")));
}

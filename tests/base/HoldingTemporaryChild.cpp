// Child process of the stray-temporary tests: starts replacing the file named
// by its argument, writes part of the content, says "ready" and waits to be
// killed, as a process that dies in the middle of a save.
#include "base/FileReplacing.h"

#include <QCoreApplication>

#include <cstdio>

#include <unistd.h>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2)
        return 2;
    rv::base::FileReplacer file(QString::fromLocal8Bit(argv[1]));
    if (!file.write("half of a save"))
        return 1;
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;)
        ::pause();
}

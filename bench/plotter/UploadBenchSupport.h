#pragma once

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

// What the upload benchmarks share: one application object for the process
// and a G-code file of a given size to send.

inline QCoreApplication &benchApplication()
{
    static int argc = 1;
    static char name[] = "bench_upload";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

inline QString writeGCodeFile(const QTemporaryDir &dir, const QString &name, qint64 size)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        QByteArray chunk;
        while (chunk.size() < 1 << 20)
            chunk += "G1 X12.345 Y67.890 F3000\n";
        for (qint64 left = size; left > 0; left -= chunk.size())
            file.write(chunk.left(qMin<qint64>(left, chunk.size())));
    }
    return path;
}

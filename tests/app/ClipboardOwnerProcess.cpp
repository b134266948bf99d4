// Owns the clipboard of its display with the text of a file until it is
// ended: on X11 the clipboard's content lives in the process that set it.
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>

#include <cstdio>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    if (argc < 2)
        return 2;
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::ReadOnly))
        return 3;
    auto *data = new QMimeData;
    data->setText(QString::fromUtf8(file.readAll()));
    QGuiApplication::clipboard()->setMimeData(data);
    std::puts("ready");
    std::fflush(stdout);
    return QGuiApplication::exec();
}

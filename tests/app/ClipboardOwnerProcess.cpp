// Owns the clipboard of its display with the text of a file until it is
// ended: on X11 the clipboard's content lives in the process that set it.
// With "--file" first it holds the file itself, as a file manager copies it;
// with "--image" the picture in it, as an image viewer copies one.
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QUrl>

#include <cstdio>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    if (argc < 2)
        return 2;
    const bool asFile = argc > 2 && QByteArray(argv[1]) == "--file";
    const bool asImage = argc > 2 && QByteArray(argv[1]) == "--image";
    QFile file(QString::fromLocal8Bit(argv[asFile || asImage ? 2 : 1]));
    if (!file.open(QIODevice::ReadOnly))
        return 3;
    auto *data = new QMimeData;
    if (asFile)
        data->setUrls({QUrl::fromLocalFile(file.fileName())});
    else if (asImage)
        data->setImageData(QImage::fromData(file.readAll()));
    else
        data->setText(QString::fromUtf8(file.readAll()));
    QGuiApplication::clipboard()->setMimeData(data);
    std::puts("ready");
    std::fflush(stdout);
    return QGuiApplication::exec();
}

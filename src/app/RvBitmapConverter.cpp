#include "app/RvBitmapConverter.h"

#include <QTextStream>

namespace rv::app {

namespace {

void writeLine(const QString &line)
{
    QTextStream(stdout) << line << '\n';
}

}  // namespace

RvBitmapConverter::RvBitmapConverter(QObject *parent)
    : QObject(parent)
{
    writeLine(QStringLiteral("Bitmap Converter Created"));
}

void RvBitmapConverter::setInputFile(const QString &fileUrl)
{
    // Drops the "file://" of the QML URL.
    m_inputFile = fileUrl.mid(7);
    writeLine(QStringLiteral("Bitmap Input file set to ") + m_inputFile);
    if (m_image.load(m_inputFile))
        writeLine(QStringLiteral("Bitmap Loaded into QImage"));
    else
        writeLine(QStringLiteral("Failed to load bitmap into QImage"));
}

void RvBitmapConverter::setOutputFile(const QString &path)
{
    m_outputFile = path;
    writeLine(QStringLiteral("Bitmap Output File set to  ") + m_outputFile);
}

}  // namespace rv::app

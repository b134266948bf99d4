#pragma once

#include <QImage>
#include <QObject>
#include <QString>

namespace rv::app {

// Holds an input and an output path and loads the input as an image; it
// reports on the standard output, which the session log records.
class RvBitmapConverter : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString inputFile READ inputFile WRITE setInputFile)
    Q_PROPERTY(QString outputFile READ outputFile WRITE setOutputFile)

public:
    explicit RvBitmapConverter(QObject *parent = nullptr);

    QString inputFile() const { return m_inputFile; }
    // Takes a QML file URL ("file:///tmp/a.png") and keeps its path.
    void setInputFile(const QString &fileUrl);
    QString outputFile() const { return m_outputFile; }
    void setOutputFile(const QString &path);
    const QImage &image() const { return m_image; }

private:
    QImage m_image;
    QString m_inputFile;
    QString m_outputFile;
};

}  // namespace rv::app

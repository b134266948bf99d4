#pragma once

#include <QByteArray>
#include <QObject>

namespace rv::plotter {

// The plotter's USB serial line as its users see it: raw chunks in, raw bytes
// out. A chunk may hold part of a line or several lines; receivers reassemble.
class IUsbTransport : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Writes the bytes unchanged (no line ending is added).
    virtual void writeBinary(const QByteArray &bytes) = 0;

Q_SIGNALS:
    void lineReceived(QByteArray line);
};

}  // namespace rv::plotter

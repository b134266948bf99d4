#pragma once

#include <QByteArray>
#include <QMutex>

#include <streambuf>
#include <string>

#include "app/SessionLogger.h"

namespace rv::app {

// Stands in for the buffer of std::cout or std::cerr: hands every character
// on unchanged and logs each complete line under its tag ("INFO", "STDERR").
// It keeps no put area, so every character reaches overflow(). Partial lines
// are kept per thread, so lines of different threads never mix.
class SessionLogger::TeeBuf : public std::streambuf
{
public:
    TeeBuf(std::streambuf *underlying, SessionLogger *logger, QByteArray tag);
    ~TeeBuf() override;

protected:
    int_type overflow(int_type ch) override;
    int sync() override;

private:
    std::string &pendingLine();
    void logPendingLine(std::string &pending);

    std::streambuf *m_underlying;
    SessionLogger *m_logger;
    QByteArray m_tag;
    quint64 m_id;
    QMutex m_forwardLock;
};

}  // namespace rv::app

#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace rv::plottersim {

// Two linked pseudo-terminals made by socat. The simulator opens end B, the
// code under test end A (B first: bytes written before B is open are lost).
// The link names are unique per pair, so parallel tests never share a port lock.
class PtyPair
{
public:
    PtyPair();
    ~PtyPair();
    PtyPair(const PtyPair &) = delete;
    PtyPair &operator=(const PtyPair &) = delete;

    // Starts socat and waits until both ends exist.
    bool start(int timeoutMs = 5000);
    // Ends socat by its pid, which cuts the line under both ends.
    void stop();
    // Cuts the line as a failing cable does: both ends stop carrying bytes at
    // once, while their names still lead to a device node for namesLingerMs
    // (a dying adapter's node goes a moment after its line).
    void cut(int namesLingerMs);

    QString endA() const;
    QString endB() const;
    qint64 pid() const { return m_process.processId(); }

private:
    QTemporaryDir m_dir;
    QString m_prefix;
    QProcess m_process;
};

}  // namespace rv::plottersim

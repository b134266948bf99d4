#pragma once

#include <QString>

namespace rv::test {

// A small file system of its own mounted over a folder, which a test first
// fills with the files it needs and then makes refuse every write: full (no
// space left, so writes fail at the final flush) or read-only. File modes
// can't do this for root, which ignores them. Mounting needs root (or the
// right to mount); without it isReady() is false and skipReason() says why.
// The folder is unmounted, with everything written into it, on destruction.
class RefusingFolder
{
public:
    enum class Refusal { Full, ReadOnly };

    // The folder is created when missing; what it held is hidden, not lost.
    explicit RefusingFolder(const QString &path);
    ~RefusingFolder();
    RefusingFolder(const RefusingFolder &) = delete;
    RefusingFolder &operator=(const RefusingFolder &) = delete;

    bool isReady() const { return m_mounted; }
    QString skipReason() const { return m_skipReason; }
    QString path() const { return m_path; }

    // From now on writes in the folder fail; false when that couldn't be set up.
    bool refuse(Refusal refusal);

private:
    QString m_path;
    QString m_skipReason;
    bool m_mounted = false;
};

}  // namespace rv::test

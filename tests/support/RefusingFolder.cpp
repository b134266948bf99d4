/*
 * Mounts a small tmpfs over a folder so that writes there can be made to fail for real, by filling
 * it or making it read-only. When the mount fails, the constructor keeps a reason for skipping and
 * refuse() returns false.
 */
#include "rvtest/RefusingFolder.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace rv::test {

namespace {

// Room for the files a test writes first; the filler then takes the rest.
constexpr const char *kMountOptions = "size=512k,mode=0755";

// Writes until the file system says it is full; true when it did.
bool fillUp(const QString &folder)
{
    const QByteArray path = QFile::encodeName(folder + QStringLiteral("/.filler"));
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0)
        return false;
    const QByteArray block(4096, 'x');
    int error = 0;
    for (;;) {
        // A short write near the end doesn't stop the loop; only a failing one does, so the last
        // free bytes are used up too. The filler file stays, which keeps the folder full.
        if (::write(fd, block.constData(), size_t(block.size())) < 0) {
            error = errno;
            break;
        }
    }
    ::close(fd);
    return error == ENOSPC;
}

}  // namespace

RefusingFolder::RefusingFolder(const QString &path)
    : m_path(QDir::cleanPath(path))
{
    if (!QDir().mkpath(m_path)) {
        m_skipReason = QStringLiteral("can't create %1").arg(m_path);
        return;
    }
    const QByteArray target = QFile::encodeName(m_path);
    if (::mount("rv-refusing", target.constData(), "tmpfs", 0, kMountOptions) != 0) {
        m_skipReason = QStringLiteral("can't mount a small tmpfs over %1 (%2): a full or read-only "
                                      "folder needs root, since file modes don't stop root")
                           .arg(m_path, QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    m_mounted = true;
}

// MNT_DETACH takes the mount away even while files in it are open.
RefusingFolder::~RefusingFolder()
{
    if (m_mounted)
        ::umount2(QFile::encodeName(m_path).constData(), MNT_DETACH);
}

bool RefusingFolder::refuse(Refusal refusal)
{
    if (!m_mounted)
        return false;
    if (refusal == Refusal::Full)
        return fillUp(m_path);
    // Remounting changes the existing mount, so files written earlier stay readable.
    return ::mount(
               nullptr, QFile::encodeName(m_path).constData(), nullptr, MS_REMOUNT | MS_RDONLY, kMountOptions)
        == 0;
}

}  // namespace rv::test

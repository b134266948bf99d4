// Job manifests of the queue store over arbitrary bytes, read from a file as
// the store reads them. A manifest the store accepts must read back from what
// the job writes: the store rewrites manifests on every state change.
#include "queue/QueueFiles.h"
#include "queue/RvVantorJob.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include <QString>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const int fd = ::memfd_create("manifest.json", 0);
    if (fd < 0)
        return 0;
    bool ok = false;
    QJsonObject manifest;
    if (::write(fd, data, size) == static_cast<ssize_t>(size))
        manifest = rv::queue::readJsonObject(QStringLiteral("/proc/self/fd/%1").arg(fd), &ok);
    ::close(fd);
    if (!ok)
        return 0;

    const std::unique_ptr<rv::queue::RvVantorJob> job = rv::queue::RvVantorJob::fromManifestJson(manifest);
    if (!job)
        return 0;
    if (!rv::queue::RvVantorJob::fromManifestJson(job->toManifestJson()))
        std::abort();
    return 0;
}

#pragma once

#include <QString>
#include <QTemporaryDir>

#include <memory>

#include "project/BundleRecords.h"

namespace rv::project {

// Everything one bundle read gave, held between reading a project and
// applying or dropping it. It exists while it owns the extraction folder,
// which its extracted paths point into.
struct PendingProject : BundleContents
{
    QString bundlePath;
    std::unique_ptr<QTemporaryDir> extractionFolder;
    int formatVersion = 1;

    bool exists() const { return extractionFolder != nullptr; }
};

}  // namespace rv::project

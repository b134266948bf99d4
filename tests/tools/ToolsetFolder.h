#pragma once

#include <QDir>
#include <QString>

#include <gtest/gtest.h>

#include "tools/ToolPaths.h"

// An empty toolset folder: tests of one process share the folder.
inline QString freshToolsetFolder()
{
    const QString folder = rv::tools::ToolPaths::toolsetFolder();
    QDir(folder).removeRecursively();
    EXPECT_TRUE(QDir().mkpath(folder));
    return folder;
}

/*
 * Gives each test its own temporary folder and a set of real objects, which SetUp connects so that
 * the converter, the profiles and the manager share the same settings. A test usually writes and
 * loads a drawing with openDocument, then saves through the manager to a url() in that folder. The
 * session cache is static and outlives the fixture, so TearDown shuts it down between tests.
 */
#pragma once

// The project file manager over a real document controller, tool library and
// profiles, as the window saves through it, with one small drawing to open.
#include <QByteArray>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include "document/SessionCache.h"
#include "document/svgConverter.h"
#include "project/ProjectFileManager.h"
#include "renderer/BezierGrouping.h"
#include "rvtest/TestFiles.h"
#include "settings/JSettings.h"
#include "tools/RvToolLibrary.h"
#include "tools/profiles/RvProfileManager.h"

inline const QByteArray kProjectFileManagerSvg
    = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"80mm\" height=\"30mm\">"
      "<path d=\"M10 10 L90 10\" stroke=\"#000\"/></svg>";

class ProjectSave : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        converter.setSettings(&settings);
        converter.setToolLibrary(&library);
        profiles.setSettings(&settings);
        manager.setSettings(&settings);
        manager.setConverter(&converter);
        manager.setToolLibrary(&library);
        manager.setApplicationVersion("2.0.1");
        manager.setProfileManager(&profiles);
    }
    void TearDown() override { rv::document::SessionCache::shutdown(); }

    QString openDocument(const QString &name)
    {
        const QString path = folder.filePath(name);
        rv::test::writeFileBytes(path, kProjectFileManagerSvg);
        // EXPECT is used because ASSERT needs a function that returns void; a failed load is
        // reported and the path is still returned.
        EXPECT_TRUE(converter.loadDocument(QUrl::fromLocalFile(path).toString()));
        return path;
    }
    QUrl url(const QString &name) const { return QUrl::fromLocalFile(folder.filePath(name)); }

    // Members are destroyed in reverse order: the manager goes before the objects it was given,
    // and the folder goes last.
    QTemporaryDir folder;
    rv::renderer::BezierGrouping live;
    rv::settings::JSettings settings;
    rv::tools::RvToolLibrary library;
    rv::tools::RvProfileManager profiles;
    rv::document::svgConverter converter {&live};
    rv::project::ProjectFileManager manager;
};

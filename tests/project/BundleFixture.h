/*
 * Lets a test fill pages and templates by hand, save them into a temporary folder and inspect the
 * archive entry by entry. SetUp points the save data at the fixture's own members, so whatever a
 * test adds to them before save() is what the writer works from. save() then reads the committed
 * file back through readBundle(). The save data holds plain addresses, which stay valid because
 * the fixture owns the objects behind them for the whole test.
 */
#pragma once

// A ProjectSaveData over hand-made pages, stores and templates, written with
// the bundle writer into a save file, and the bundle read back.
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "document/PageSnapshot.h"
#include "document/ZipArchiveReader.h"
#include "project/ProjectBundleWriter.h"
#include "rvtest/TestFiles.h"
#include "settings/JSettings.h"
#include "template/TemplateModel.h"
#include "text/ResolvedTextStore.h"
#include "text/TextTemplateStore.h"
#include "tools/profiles/RvProfileManager.h"

struct WrittenBundle
{
    // Set by save() alone, after both the write and the commit succeeded; a direct readBundle()
    // leaves it false even for a readable bundle.
    bool ok = false;
    QStringList errors;
    QStringList names;
    QJsonObject meta;
    // Stays 0 when the archive, its meta.json or the number in it cannot be read.
    int version = 0;
    // An unknown name gives an empty array, just as an empty entry does; names tells the two
    // apart.
    QByteArray entry(const QString &name) const { return entries.value(name); }
    QMap<QString, QByteArray> entries;
};

class BundleFixture : public testing::Test
{
public:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        profiles.setSettings(&settings);
        data.profileManager = &profiles;
        data.pages = &pages;
        data.editorTemplates = &templates;
        data.applicationVersion = QStringLiteral("1.2.3");
    }

    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = folder.filePath(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        rv::test::writeFileBytes(path, bytes);
        return path;
    }

    // The page lives on the heap, so the returned reference stays valid when later calls make the
    // vector grow.
    rv::document::PageSnapshot &addPage(const QString &docId, const QString &sourcePath)
    {
        auto page = std::make_unique<rv::document::PageSnapshot>();
        page->docId = docId;
        page->inputFile = sourcePath;
        pages.push_back(std::move(page));
        return *pages.back();
    }

    // Schema 2 gets a turned box and schema 3 a background without that box; any other number
    // gives the default model.
    static rv::tmpl::TemplateModel templateOfSchema(int schema)
    {
        rv::tmpl::TemplateModel model;
        if (schema == 2)
            model.boxes.emplace_back().quarterTurns = 1;
        if (schema == 3) {
            model.background = rv::tmpl::Background {};
            model.background->placement.e = 5.0;
        }
        return model;
    }

    static WrittenBundle readBundle(const QString &path)
    {
        WrittenBundle bundle;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return bundle;
        rv::document::ZipArchiveReader reader(&file);
        if (!reader.open())
            return bundle;
        bundle.names = reader.fileNames();
        for (const QString &name : bundle.names)
            bundle.entries.insert(name, reader.extract(name));
        bundle.meta = QJsonDocument::fromJson(bundle.entries.value(QStringLiteral("meta.json"))).object();
        bundle.version = bundle.meta.value("meta").toObject().value("formatVersion").toInt();
        return bundle;
    }

    // Writes through a save file that is committed only on success.
    WrittenBundle save(const QString &name = QStringLiteral("out.rvsp"))
    {
        const QString path = folder.filePath(name);
        QSaveFile file(path);
        rv::project::ProjectBundleWriter writer(&data);
        const bool ok = writer.writeProjectBundle(&file) && file.commit();
        // After a failure nothing is read back, so names and entries stay empty while errors still
        // carries the writer's messages.
        WrittenBundle bundle = ok ? readBundle(path) : WrittenBundle {};
        bundle.ok = ok;
        bundle.errors = writer.errors();
        return bundle;
    }

    QTemporaryDir folder;
    rv::settings::JSettings settings;
    rv::tools::RvProfileManager profiles;
    std::vector<std::unique_ptr<rv::document::PageSnapshot>> pages;
    std::map<QString, rv::tmpl::TemplateModel> templates;
    // SetUp links neither this store nor resolvedTexts to data.
    rv::text::TextTemplateStore textTemplates;
    rv::text::ResolvedTextStore resolvedTexts;
    rv::project::ProjectSaveData data;
};

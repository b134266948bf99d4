#pragma once

// Bundles written entry by entry, for the layouts and damage no writer
// produces: legacy formats, odd "meta.json" values, lying directories.
#include <QBuffer>
#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>

#include <gtest/gtest.h>

#include "document/ZipArchiveWriter.h"

namespace handmade {

using Entries = QList<QPair<QString, QByteArray>>;

inline QByteArray zip(const Entries &entries)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    rv::document::ZipArchiveWriter writer(&buffer);
    EXPECT_TRUE(writer.open());
    for (const auto &[name, bytes] : entries) {
        const bool added = name.endsWith('/') ? writer.addDirectory(name) : writer.addFile(name, bytes);
        EXPECT_TRUE(added) << name.toStdString();
    }
    EXPECT_TRUE(writer.finalize()) << writer.lastError().toStdString();
    return buffer.data();
}

inline QByteArray json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson();
}

// The central-directory record of an entry; -1 when there is none.
inline qsizetype centralRecord(const QByteArray &archive, const QByteArray &name)
{
    const QByteArray signature("PK\x01\x02", 4);
    for (qsizetype at = archive.indexOf(signature); at >= 0; at = archive.indexOf(signature, at + 4)) {
        const auto nameLength = quint16(uchar(archive[at + 28]) | uchar(archive[at + 29]) << 8);
        if (archive.mid(at + 46, nameLength) == name)
            return at;
    }
    return -1;
}

inline void putUint32(QByteArray &archive, qsizetype at, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        archive[at + i] = char((value >> (8 * i)) & 0xff);
}

// Makes the directory declare another uncompressed size for the entry.
inline void declareSize(QByteArray &archive, const QByteArray &name, quint32 size)
{
    const qsizetype at = centralRecord(archive, name);
    ASSERT_GE(at, 0) << name.toStdString();
    putUint32(archive, at + 24, size);
}

// Makes the directory's checksum of the entry wrong.
inline void breakChecksum(QByteArray &archive, const QByteArray &name)
{
    const qsizetype at = centralRecord(archive, name);
    ASSERT_GE(at, 0) << name.toStdString();
    archive[at + 16] = char(archive[at + 16] ^ 0x5a);
}

// A format-9 bundle of pages that hold a few bytes each but declare the
// given sizes in the directory, as a ZIP bomb's directory does.
inline QByteArray zipBomb(const QList<quint32> &declaredPageSizes)
{
    QJsonArray snapshots;
    Entries entries;
    for (int page = 0; page < declaredPageSizes.size(); ++page) {
        const QString name = QString("files/%1_page.svg").arg(page);
        snapshots.append(QJsonObject {{"zipEntry", name}});
        entries.append({name, QByteArray("<svg/>")});
    }
    entries.append({"meta.json",
        json(QJsonObject {{"meta", QJsonObject {{"formatVersion", 9}}}, {"snapshots", snapshots}})});
    QByteArray archive = zip(entries);
    for (int page = 0; page < declaredPageSizes.size(); ++page)
        declareSize(archive, QString("files/%1_page.svg").arg(page).toUtf8(), declaredPageSizes.at(page));
    return archive;
}

}  // namespace handmade

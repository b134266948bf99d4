#pragma once

// A store of several pages built the way the controller builds one: each
// document opened by loadDocumentInternal and captured as a page, then every
// page shown once and parked, and page 0 shown.
#include <QStringList>

#include <gtest/gtest.h>

#include "document/svgConverterPrivate.h"

struct PageStoreProbe
{
    static void setDocId(rv::document::svgConverter &c, const QString &id) { c.d->context.setDocId(id); }
    static void setActivating(rv::document::svgConverter &c, bool on)
    {
        c.d->pages.setActivationInProgress(on);
    }
    static std::int32_t rerollToken(const rv::document::svgConverter &c)
    {
        return c.d->context.rerollToken();
    }
    static bool renderInProgress(const rv::document::svgConverter &c)
    {
        return c.d->pages.renderInProgress();
    }
};

inline void buildPageStore(rv::document::svgConverter &converter, const QStringList &paths)
{
    for (const QString &path : paths) {
        PageStoreProbe::setDocId(converter, rv::document::DocumentPages::newDocumentId());
        ASSERT_TRUE(converter.loadDocumentInternal(path, -1, 7, false, false, false)) << path.toStdString();
        converter.snapshotCurrentDocument();
    }
    for (int i = 0; i < converter.fileCount(); ++i)
        converter.setActiveFileIndex(i);
    converter.setActiveFileIndex(0);
    ASSERT_EQ(converter.activeFileIndex(), 0);
}

// The template a document opens with in the editor: its applied template, or
// one made from the document itself (an SVG imported with its placement on
// the paper, or a text document's styled text).
#include <QFileInfo>

#include <pugixml.hpp>

#include <algorithm>

#include "document/ContentResolution.h"
#include "document/DocumentContext.h"
#include "document/DocumentKinds.h"
#include "document/DocumentPages.h"
#include "document/DocumentTemplates.h"
#include "document/InputSourceStore.h"
#include "document/LiveDocument.h"
#include "document/OpenableType.h"
#include "document/PageSnapshot.h"
#include "document/TemplateEditorHost.h"
#include "gcodecore/svg/SvgLog.h"
#include "settings/JSettings.h"
#include "template/TemplateFromTextContent.h"
#include "template/TemplateSvgImport.h"
#include "text/TextDocumentHandler.h"

namespace rv::document {

namespace {

rv::tmpl::Page pageFromSettings(const rv::settings::JSettings &settings)
{
    // The values are matched by position, so their order must follow the members of
    // rv::tmpl::Page.
    return {settings.paperX(), settings.paperY(), settings.xMargin(), settings.yMargin(),
        settings.xMarginRight(), settings.yMarginBottom()};
}

}  // namespace

int TemplateEditorHost::unliftableTextIn(const rv::tmpl::TemplateModel &model)
{
    if (!model.background)
        return 0;
    const rv::tmpl::Background &background = *model.background;
    pugi::xml_document document;
    // A background that can't be parsed gives 0, the same as one without leftover text, so the
    // count can't serve as proof that the background is readable.
    if (!document.load_buffer(background.svgBytes.data(), background.svgBytes.size()))
        return 0;
    struct TextCounter : pugi::xml_tree_walker
    {
        const std::vector<std::string> *liftedIds = nullptr;
        int count = 0;
        bool for_each(pugi::xml_node &node) override
        {
            if (node.type() != pugi::node_element)
                return true;
            const std::string_view name = node.name();
            const std::size_t colon = name.rfind(':');
            // Cuts a namespace prefix, so "svg:text" and "text" both count, while "tspan" does
            // not: a text element is counted once, however many spans it holds.
            if (name.substr(colon == std::string_view::npos ? 0 : colon + 1) != "text")
                return true;
            const std::string_view id = node.attribute("id").value();
            if (std::find(liftedIds->begin(), liftedIds->end(), id) == liftedIds->end())
                ++count;
            // Returning false would end the whole walk, so elements that don't count return true
            // as well.
            return true;
        }
    } counter;
    // Must be set before traverse, because for_each dereferences it.
    counter.liftedIds = &background.liftedIds;
    document.traverse(counter);
    return counter.count;
}

// Tries the sources in a fixed order: applied template, text template held in memory, text
// document file, SVG import. Nothing found here is stored, so an unapplied document is converted
// again on each call.
std::optional<rv::tmpl::TemplateModel> TemplateEditorHost::templateFor(
    int fileIndex, TemplateOpenInfo *info) const
{
    if (info)
        *info = TemplateOpenInfo {};
    const QString docId = m_templates.targetDocId(fileIndex);
    if (docId.isEmpty())
        return std::nullopt;

    // Which page is meant, how it was opened and where its file is.
    const PageSnapshot *page = m_pages.at(fileIndex);
    const QString sourcePath = m_ties.sourcePathForDocument(fileIndex);
    const bool batch = m_pages.inFileBatch();
    // Decides whether the live state or the page's snapshot is asked. The !page part also guards
    // the code below: wherever active is false, page is not null and may be dereferenced.
    const bool active = !batch || fileIndex == m_pages.activeIndex() || !page;
    const std::int32_t documentKind = active ? m_context.sourceKind() : page->documentKind;
    // Outside a batch the text template is looked up in slot 0, whatever fileIndex says.
    const int textSlot = batch ? fileIndex : 0;

    QString readPath = sourcePath;
    if (!sourcePath.isEmpty()) {
        // The stored original is preferred, but only while it still exists as a file; otherwise
        // the source path is read.
        const QString stored = m_sources.originalPath(docId, sourcePath);
        if (!stored.isEmpty() && QFileInfo(stored).isFile())
            readPath = stored;
    }
    const rv::text::TextContent *textTemplate = documentKind == DocumentKinds::TextDocumentFile
        ? m_concerns.content.templates().find(textSlot)
        : nullptr;
    const bool withoutOriginal = m_pages.hasNoOriginal(docId);

    const auto opened = [&](rv::tmpl::TemplateModel model) {
        // The order of the tests matters: a document without an original reports 0 even if it has
        // a text template. After that a text template gives 2, a text document file 0 and any
        // other file 1.
        if (info) {
            if (withoutOriginal || sourcePath.isEmpty())
                info->sourceKind = 0;
            else if (textTemplate)
                info->sourceKind = 2;
            else
                info->sourceKind = isTextDocumentFile(readPath) ? 0 : 1;
            info->unliftableTextCount = unliftableTextIn(model);
        }
        return std::optional(std::move(model));
    };

    // Comes before the checks for a missing source, so a document without an original can still
    // open with the template applied to it.
    if (const rv::tmpl::TemplateModel *applied = m_templates.find(docId))
        return opened(*applied);
    if ((page && page->placeholder) || withoutOriginal || sourcePath.isEmpty())
        return std::nullopt;

    rv::tmpl::ImportOptions options;
    const rv::tmpl::Span span = defaultSpan();
    options.docId = docId.toStdString();
    options.defaultFontFamily = span.fontFamily;
    options.defaultFontSizePt = span.fontSizePt;
    // m_live describes only the loaded page, so any other page has to answer from its own
    // snapshot.
    options.rootSizeInPoints = (active ? m_live.illustratorRescaleState() : page->illustratorScaling) == 4;

    // Uses the content in memory and doesn't read the file, so this also works when the file can
    // no longer be read.
    if (textTemplate) {
        if (!m_settings)
            return std::nullopt;
        return opened(
            rv::tmpl::templateFromTextContent(*textTemplate, pageFromSettings(*m_settings), options));
    }

    const TextDocumentLoadResult read = loadTextDocumentFile(readPath);
    if (!read.ok) {
        if (info)
            info->importError = QString::fromStdString(read.error);
        return std::nullopt;
    }
    if (read.isTextDocument) {
        if (!m_settings)
            return std::nullopt;
        rv::text::TextDocumentHandler handler(m_settings);
        // The file's text goes through the handler first, so both text branches convert the same
        // kind of content.
        if (!handler.load(
                QByteArray::fromStdString(read.text), ContentResolution::documentKindFor(read.type), false))
            return std::nullopt;
        return opened(
            rv::tmpl::templateFromTextContent(handler.content(), pageFromSettings(*m_settings), options));
    }

    if (active) {
        // A placement exists only if settings are present, which is why they are dereferenced here
        // without a test of their own. Pages that aren't active get no placement and open on their
        // own page.
        if (const std::optional<rv::tmpl::Affine> placement = placementForActive()) {
            options.page = pageFromSettings(*m_settings);
            options.placement = *placement;
        } else {
            qCWarning(rvsvgcore::logSvg).noquote()
                << "templateFor: no Prepare placement for" << readPath << "; opening it on its own page";
        }
    }
    rv::tmpl::ImportResult imported = rv::tmpl::importTemplateSvg(read.text, options);
    if (!imported.ok) {
        const QString error = QString::fromStdString(imported.error);
        qCWarning(rvsvgcore::logSvg).noquote()
            << "templateFor: import failed for" << readPath << ":" << error;
        if (info)
            info->importError = error;
        return std::nullopt;
    }
    // A refused placement is not a failure: the model is still returned, and only the log tells of
    // it.
    if (imported.placementRefused)
        qCWarning(rvsvgcore::logSvg).noquote()
            << "templateFor: placement refused for" << readPath << "; opened on its own page";
    return opened(std::move(imported.model));
}

}  // namespace rv::document

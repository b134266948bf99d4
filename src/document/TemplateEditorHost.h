#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QString>
#include <QtGlobal>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

#include "document/TemplateOpenInfo.h"
#include "document/TemplateRenderContext.h"
#include "settings/TemplateEditorBuild.h"
#include "template/Affine.h"
#include "template/TemplateModel.h"

namespace rv::settings {
class JSettings;
}  // namespace rv::settings

namespace rv::document {

class ContentResolution;
class DocumentContext;
class DocumentPages;
class DocumentTemplates;
class LiveDocument;
class InputSourceStore;
class MergeRows;
class SignatureFile;
class TextDocumentRender;
struct PageSnapshot;

// What the document controller does for the template editor: the template a
// document opens with, the page's placement and default text, the render
// context of the editor's boxes, the names and paper it offers, and handing
// an edited template back to the document. The build's editor switch decides
// the operations. GUI thread only.
class TemplateEditorHost
{
    // The texts keep the controller's translation context.
    Q_DECLARE_TR_FUNCTIONS(svgConverter)

public:
    static constexpr const char *kBlankTemplateFileName = "New template.svg";

    // What the host asks of the document controller that holds it.
    struct Ties
    {
        std::function<QString(int fileIndex)> sourcePathForDocument;
        std::function<bool(int fileIndex, const QString &svg, QString *error)> applyEffectiveSource;
        std::function<bool(const QString &path)> loadDocument;
        std::function<void(int fileIndex, const QString &docId)> templateApplied;
    };
    // The concerns the editor draws with: the text templates of content, the
    // CSV facts of merge, the signature file and the render settings of textRender.
    struct Concerns
    {
        const ContentResolution &content;
        const MergeRows &merge;
        SignatureFile &signature;
        const TextDocumentRender &textRender;
    };
    TemplateEditorHost(const DocumentPages &pages, const DocumentContext &context, const LiveDocument &live,
        DocumentTemplates &templates, const InputSourceStore &sources, Concerns concerns, Ties ties);

    void setSettings(rv::settings::JSettings *settings) { m_settings = settings; }

    // The template the editor opens a document with: its applied template,
    // else one imported from its file; info says where it came from.
    std::optional<rv::tmpl::TemplateModel> templateFor(int fileIndex, TemplateOpenInfo *info) const;
    // Texts of the background that were not lifted into text boxes.
    static int unliftableTextIn(const rv::tmpl::TemplateModel &model);
    // The active page's placement on the paper, in page coordinates (y down).
    std::optional<rv::tmpl::Affine> placementForActive() const;
    rv::tmpl::Span defaultSpan() const;
    TemplateRenderContext editRenderContext();
    // Moves whenever the CSV file or its content changed since the last call.
    quint64 csvContentGeneration();
    bool applyTemplate(int fileIndex, rv::tmpl::TemplateModel model, QString *error);
    QString svgFileNameFor(int fileIndex) const;
    bool mergeEnabled() const;
    std::pair<double, double> paperSize() const;
    // Left, top, right and bottom margins of the main window; zeros without settings.
    std::array<double, 4> drawingMargins() const;
    QString csvPath() const;
    bool saveAsSvg(int fileIndex, const QString &pathOrUrl) const;
    bool loadBlankTemplate();
    // The editor's availability: the build's switch, replaceable for tests.
    bool available() const { return m_available; }
    void setAvailable(bool available) { m_available = available; }
    // What the editor's operations refuse with when it is not built in.
    static QString missingText();
    // The active page's seed, else the seed of the last render.
    std::int32_t activeSeed() const;

private:
    struct CsvIdentity
    {
        QByteArray path;
        qint64 size = -1;
        qint64 modifiedMs = -1;
        QByteArray hash;
        bool operator==(const CsvIdentity &) const = default;
    };

    const DocumentPages &m_pages;
    const DocumentContext &m_context;
    const LiveDocument &m_live;
    DocumentTemplates &m_templates;
    const InputSourceStore &m_sources;
    const Concerns m_concerns;
    const Ties m_ties;
    rv::settings::JSettings *m_settings = nullptr;
    std::optional<CsvIdentity> m_csvIdentity;
    quint64 m_csvContentGeneration = 0;
    bool m_available = rv::settings::kTemplateEditorEnabled;
};

}  // namespace rv::document

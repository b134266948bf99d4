/*
 * Stands between the document controller and at most one open edit session. begin asks the
 * converter for a file's template, builds a session around it and keeps a guarded pointer to it.
 * Change signals from the converter, the text engine, the tool library and the CSV column source
 * come back here and are passed to whichever session is open when the delivery runs. Render
 * context, paper and toolset changes are collected behind a pending flag each, while CSV columns
 * go straight through. The host in State is what sessions read from, so it has to be destroyed
 * after them.
 */
#include "templateeditor/TemplateEditController.h"

#include "document/DocumentTemplates.h"
#include "document/TemplateEditorHost.h"
#include "document/svgConverter.h"
#include "settings/FeatureLevel.h"
#include "templateeditor/TemplateCsvColumnsSource.h"
#include "templateeditor/TemplateEditHost.h"
#include "templateeditor/TemplateEditSession.h"
#include "text/FontNames.h"
#include "text/TextEngineExecutor.h"
#include "tools/RvColor.h"
#include "tools/RvTool.h"
#include "tools/RvToolGrouping.h"
#include "tools/RvToolLibrary.h"
#include "tools/RvToolModel.h"

#include <QList>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace rv::templateeditor {

namespace {

// While the text engine is held by a synchronous user, a context refresh
// waits and asks again this often.
constexpr int kSuspendedRetryMs = 20;

// "#rrggbb" of an sRGB colour, each channel clamped to 0-255 and truncated;
// nothing for another colour space or a channel that is no number.
std::optional<QString> penColorText(const rv::tools::RvColor &color)
{
    if (color.space() != rv::tools::RvColor::SRGB)
        return std::nullopt;
    QString text = QStringLiteral("#");
    // Channels are written in a, b, c order, two digits each. For example 255, 127.9 and 0 become
    // ff, 7f and 00, giving "#ff7f00", and 300 is clamped to ff.
    for (const float channel : std::array {color.a(), color.b(), color.c()}) {
        // This test has to come before the clamp: std::clamp hands a NaN back unchanged, and
        // converting that to int is undefined. An infinite channel is refused here as well instead
        // of being clamped.
        if (!std::isfinite(channel))
            return std::nullopt;
        const int value = static_cast<int>(std::clamp(channel, 0.0f, 255.0f));
        text += QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0'));
    }
    return text;
}

// The edit host over the document controller. It owns nothing: it reads the
// controller's tool library through the controller's guarded pointer, so a
// later library is seen, and it outlives every session it serves.
class SvgConverterEditHost final : public TemplateEditHost
{
public:
    // Keeps the addresses of all three arguments, so they must live as long as the host. The
    // library comes as the QPointer itself, which may still be null now and be filled later by
    // setToolLibrary.
    SvgConverterEditHost(document::svgConverter &converter,
        const QPointer<rv::tools::RvToolLibrary> &toolLibrary, const TemplateCsvColumnsSource &columns)
        : m_converter(&converter)
        , m_toolLibrary(&toolLibrary)
        , m_columns(&columns)
    { }

    QString targetDocId(int fileIndex) const override
    {
        return m_converter->documentTemplates().targetDocId(fileIndex);
    }

    bool isFlowDocument() const override
    {
        const int mode = m_converter->documentMode();
        // Plain flow and flow with merge both count as flowed; every other mode passes as
        // single-page.
        return mode == document::svgConverter::FlowDocument || mode == document::svgConverter::FlowMerge;
    }

    quint64 documentGeneration() const override { return m_converter->documentStoreGeneration(); }

    std::optional<quint64> appliedTemplateRevision(const QString &docId) const override
    {
        return m_converter->documentTemplates().revision(docId);
    }

    bool applyTemplate(int fileIndex, tmpl::TemplateModel model, QString *error) override
    {
        return m_converter->templateEditorHost().applyTemplate(fileIndex, std::move(model), error);
    }

    document::TemplateRenderContext renderContext() const override
    {
        return m_converter->templateEditorHost().editRenderContext();
    }

    // The font pickers list display names, so an engine name is shown as one.
    tmpl::Span defaultSpan() const override
    {
        tmpl::Span span = m_converter->templateEditorHost().defaultSpan();
        // A family without an entry in the font table keeps the name it came with.
        if (const auto entry = text::findFontTableEntry(span.fontFamily))
            span.fontFamily = entry->displayName;
        return span;
    }

    QStringList toolsetPenColors() const override
    {
        // The library and its selected toolset are looked up afresh on each call, so a deleted
        // library or an empty selection gives an empty list instead of a stale one.
        const rv::tools::RvToolLibrary *library = m_toolLibrary->data();
        const rv::tools::RvToolGrouping *toolset = library ? library->getSelectedGrouping() : nullptr;
        if (!toolset)
            return {};
        QStringList colors;
        // Tools that are null, have no colour or have one that penColorText refuses are skipped,
        // so the list can be shorter than the toolset. Repeated colours stay in; the session
        // filters them.
        for (const rv::tools::RvTool *tool : toolset->toolModel()->getTools()) {
            const rv::tools::RvColor *color = tool ? tool->color() : nullptr;
            if (!color)
                continue;
            if (const auto text = penColorText(*color))
                colors.append(*text);
        }
        return colors;
    }

    CsvColumnsState csvColumnsState() const override { return m_columns->snapshot(); }
    bool mergeEnabled() const override { return m_converter->templateEditorHost().mergeEnabled(); }

    QString templateSvgFileName(int fileIndex) const override
    {
        return m_converter->templateEditorHost().svgFileNameFor(fileIndex);
    }

    QSizeF paperSizeMm() const override
    {
        const auto [width, height] = m_converter->templateEditorHost().paperSize();
        return {width, height};
    }

    QMarginsF drawingMarginsMm() const override
    {
        const auto [left, top, right, bottom] = m_converter->templateEditorHost().drawingMargins();
        return {left, top, right, bottom};
    }

private:
    document::svgConverter *m_converter;
    const QPointer<rv::tools::RvToolLibrary> *m_toolLibrary;
    const TemplateCsvColumnsSource *m_columns;
};

}  // namespace

// Declared so that destruction goes host, column source, timer: the host
// reads the column source, and the timer may still be pending.
struct TemplateEditController::State
{
    QTimer contextTimer;
    TemplateCsvColumnsSource columns;
    std::unique_ptr<SvgConverterEditHost> host;
    // One delivery per kind and event-loop turn, however many changes came.
    bool contextPending = false;
    bool toolsetPending = false;
    bool paperPending = false;
    // The connections made by refreshToolConnections, kept so that the next call can cut precisely
    // these before it follows another toolset.
    QList<QMetaObject::Connection> toolConnections;
    Deliveries deliveries;
};

TemplateEditController::TemplateEditController(document::svgConverter *converter, QObject *parent)
    : QObject(parent)
    , m_converter(converter)
    , m_editorAvailable(rv::settings::FeatureLevel::kTemplateEditor)
    , m_state(std::make_unique<State>())
{
    m_state->contextTimer.setSingleShot(true);
    connect(&m_state->contextTimer, &QTimer::timeout, this, &TemplateEditController::deliverRenderContext);
    // From here on a converter and a host exist together or not at all. begin relies on this when
    // it dereferences the host.
    if (!m_converter)
        return;
    m_state->host = std::make_unique<SvgConverterEditHost>(*m_converter, m_toolLibrary, m_state->columns);
    // Set before connectConverter hooks up the column source, which loses nothing, since no
    // session exists yet and a new one asks for the columns itself.
    m_state->columns.setPath(m_converter->templateEditorHost().csvPath());
    connectConverter();
}

TemplateEditController::~TemplateEditController()
{
    for (const QMetaObject::Connection &connection : std::as_const(m_state->toolConnections))
        disconnect(connection);
    m_state->toolConnections.clear();
    // Sessions go before the host they read, and tell nobody here; a closed
    // one may still wait for its deferred deletion.
    m_session.clear();
    // Deleted directly, because a deferred deletion would come after the host is gone. The
    // disconnect has to precede the delete: destroyed is wired to sessionChanged, which would
    // otherwise be emitted from a half-destroyed controller.
    for (TemplateEditSession *session : findChildren<TemplateEditSession *>(Qt::FindDirectChildrenOnly)) {
        disconnect(session, nullptr, this, nullptr);
        delete session;
    }
    m_state.reset();
}

TemplateEditSession *TemplateEditController::session() const
{
    // A closed session lives on until its deferred deletion, so the pointer alone would still
    // report it; isOpen is already false by then.
    return m_session && m_session->isOpen() ? m_session.data() : nullptr;
}

TemplateEditHost *TemplateEditController::host() const
{
    return m_state->host.get();
}

TemplateEditController::Deliveries TemplateEditController::deliveries() const
{
    return m_state->deliveries;
}

QString TemplateEditController::refusalBeforeImport() const
{
    // The checks run from the broadest reason to the narrowest, and the first that applies is the
    // text the user gets. Without a host the flow check is skipped, and begin then fails for want
    // of a model.
    if (!m_editorAvailable)
        return document::TemplateEditorHost::missingText();
    if (sessionOpen())
        return tr("The Template Editor is already open.");
    if (m_state->host && m_state->host->isFlowDocument()) {
        return tr("The Template Editor works on single-page templates, so it isn't available for flowed "
                  "documents.");
    }
    return {};
}

namespace {

QString importRefusal(const document::TemplateOpenInfo &info)
{
    if (info.importError.isEmpty())
        return TemplateEditController::tr("This document's template couldn't be opened.");
    return TemplateEditController::tr("This document's template couldn't be opened: %1")
        .arg(info.importError);
}

}  // namespace

QString TemplateEditController::quickUnavailableReason() const
{
    return refusalBeforeImport();
}

QString TemplateEditController::unavailableReason(int fileIndex) const
{
    const QString quick = refusalBeforeImport();
    if (!quick.isEmpty())
        return quick;
    // Fetches the template just to learn whether that works and drops the result; info carries the
    // reason when it doesn't. It stays default-constructed without a converter, which leads to the
    // general message.
    document::TemplateOpenInfo info;
    if (!m_converter || !m_converter->templateEditorHost().templateFor(fileIndex, &info))
        return importRefusal(info);
    return {};
}

bool TemplateEditController::canBegin(int fileIndex) const
{
    return unavailableReason(fileIndex).isEmpty();
}

TemplateEditSession *TemplateEditController::begin(int fileIndex)
{
    const QString quick = refusalBeforeImport();
    if (!quick.isEmpty()) {
        setLastError(quick);
        return nullptr;
    }
    document::TemplateOpenInfo info;
    std::optional<tmpl::TemplateModel> model;
    if (m_converter)
        model = m_converter->templateEditorHost().templateFor(fileIndex, &info);
    // A model can only have come through a converter, so past this point the host is known to
    // exist.
    if (!model) {
        setLastError(importRefusal(info));
        return nullptr;
    }
    // Parented here, so QML never takes it for its own to collect.
    auto *session = new TemplateEditSession(*m_state->host, fileIndex, std::move(*model),
        TemplateEditSession::Source {info.unliftableTextCount, info.sourceKind}, this);
    m_session = session;
    // sessionChanged can be emitted twice for one session: on closed, when session() already
    // returns null, and again when the object is destroyed. The second also covers a session
    // deleted without having been closed.
    connect(session, &TemplateEditSession::closed, this, &TemplateEditController::sessionChanged);
    connect(session, &QObject::destroyed, this, &TemplateEditController::sessionChanged);
    emit sessionChanged();
    return session;
}

void TemplateEditController::setToolLibrary(rv::tools::RvToolLibrary *library)
{
    // Null never takes this shortcut. A destroyed library already reads as null through the
    // QPointer, so comparing alone would skip the refresh that drops the old connections.
    if (library && library == m_toolLibrary)
        return;
    m_toolLibrary = library;
    refreshToolConnections();
    // Delivered directly, not through queueToolset, so the session has the new pens before this
    // call returns.
    if (TemplateEditSession *open = session()) {
        ++m_state->deliveries.toolset;
        open->onHostToolsetChanged();
    }
}

void TemplateEditController::setLastError(const QString &text)
{
    if (text == m_lastError)
        return;
    m_lastError = text;
    emit lastErrorChanged();
}

void TemplateEditController::connectConverter()
{
    connect(m_converter, &document::svgConverter::fontListUpdated, this,
        &TemplateEditController::queueRenderContext);
    connect(m_converter, &document::svgConverter::csvPreviewDataChanged, this,
        &TemplateEditController::queueRenderContext);
    connect(m_converter, &document::svgConverter::templateEditContextChanged, this,
        &TemplateEditController::queueRenderContext);
    connect(&text::TextEngineExecutor::instance(), &text::TextEngineExecutor::fontGenerationChanged, this,
        &TemplateEditController::queueRenderContext);
    connect(m_converter, &document::svgConverter::templatePaperChanged, this,
        &TemplateEditController::queuePaper);
    // Both CSV signals go to the session undelayed. Merge being switched on or off is among them
    // because the host reports mergeEnabled beside the column state.
    connect(&m_state->columns, &TemplateCsvColumnsSource::changed, this,
        &TemplateEditController::deliverCsvColumns);
    connect(m_converter, &document::svgConverter::templateMergeEnabledChanged, this,
        &TemplateEditController::deliverCsvColumns);
    // The columns are those of the file the merge preview reads.
    connect(m_converter, &document::svgConverter::templateCsvPathChanged, this,
        [this] { m_state->columns.setPath(m_converter->templateEditorHost().csvPath()); });
}

void TemplateEditController::refreshToolConnections()
{
    // Cut and rebuilt as a whole, so calling this repeatedly never doubles a connection. Entries
    // whose sender has died meanwhile are harmless, as disconnecting them merely returns false.
    for (const QMetaObject::Connection &connection : std::as_const(m_state->toolConnections))
        disconnect(connection);
    m_state->toolConnections.clear();
    rv::tools::RvToolLibrary *library = m_toolLibrary.data();
    if (!library)
        return;
    const auto follow = [this](const auto *sender, auto signal) {
        m_state->toolConnections.append(connect(sender, signal, this, &TemplateEditController::queueToolset));
    };
    follow(library, &rv::tools::RvToolLibrary::selectedGroupingIDChanged);
    follow(library, &rv::tools::RvToolLibrary::paletteRolesInvalidated);
    rv::tools::RvToolGrouping *toolset = library->getSelectedGrouping();
    if (!toolset)
        return;
    follow(toolset, &rv::tools::RvToolGrouping::toolCountChanged);
    follow(toolset, &rv::tools::RvToolGrouping::toolModelChanged);
    rv::tools::RvToolModel *tools = toolset->toolModel();
    // Row signals matter twice: the pen list changes, and a newly inserted tool isn't followed
    // until queueToolset has run this method again.
    follow(tools, &QAbstractItemModel::rowsInserted);
    follow(tools, &QAbstractItemModel::rowsRemoved);
    follow(tools, &QAbstractItemModel::rowsMoved);
    follow(tools, &QAbstractItemModel::modelReset);
    for (rv::tools::RvTool *tool : tools->getTools()) {
        if (!tool)
            continue;
        follow(tool, &rv::tools::RvTool::colorChanged);
        // The colour object is followed apart from the tool, since its value can change while the
        // tool keeps the same object.
        if (const rv::tools::RvColor *color = tool->color())
            follow(color, &rv::tools::RvColor::colorChanged);
    }
}

void TemplateEditController::queueRenderContext()
{
    // The flag also stays set while a retry is waiting, so further changes don't restart the timer
    // at 0 and shorten the wait.
    if (m_state->contextPending)
        return;
    m_state->contextPending = true;
    m_state->contextTimer.start(0);
}

void TemplateEditController::deliverRenderContext()
{
    m_state->contextPending = false;
    TemplateEditSession *open = session();
    if (!open)
        return;
    // A refresh renders through the engine; postponed, never dropped.
    if (rv::text::TextEngineExecutor::isSuspended()) {
        m_state->contextPending = true;
        m_state->contextTimer.start(kSuspendedRetryMs);
        return;
    }
    // Counted only when a session is really told, not per signal received.
    ++m_state->deliveries.renderContext;
    open->onHostRenderContextChanged();
}

void TemplateEditController::deliverCsvColumns()
{
    if (TemplateEditSession *open = session())
        open->onHostCsvColumnsChanged();
}

void TemplateEditController::queuePaper()
{
    // The session is looked up inside the lambda, at delivery, because the one open at queueing
    // time may have closed and another been opened.
    postOnce(m_state->paperPending, [this] {
        if (TemplateEditSession *open = session()) {
            ++m_state->deliveries.paper;
            open->onHostPaperChanged();
        }
    });
}

void TemplateEditController::queueToolset()
{
    postOnce(m_state->toolsetPending, [this] {
        // The selected toolset or its tools may be others now.
        refreshToolConnections();
        // The connections above are renewed even with no session open, so the tools stay followed
        // for the next one.
        if (TemplateEditSession *open = session()) {
            ++m_state->deliveries.toolset;
            open->onHostToolsetChanged();
        }
    });
}

void TemplateEditController::postOnce(bool &pending, const std::function<void()> &deliver)
{
    if (pending)
        return;
    pending = true;
    // Passing this as context drops the call if the controller dies first, which keeps the
    // reference to pending valid, as the flag lives in State. deliver is copied, since the
    // caller's function object is gone by the next turn.
    QTimer::singleShot(0, this, [&pending, deliver] {
        // Cleared before delivering, so that a change raised by the delivery itself queues another
        // run instead of being swallowed.
        pending = false;
        deliver();
    });
}

}  // namespace rv::templateeditor

/*
 * Holds the working copy of one template while it is edited, along with selection, undo stack,
 * preview row and rendering. Edits report through notifier to notifyModelChanged, which settles
 * the derived state, emits the signals and asks for a render. Renders are gathered: scheduleRender
 * posts one runRender per event-loop turn, and that hands a copy of the model to the render cache.
 * The onHost methods take in changes from the document side, which is reached solely through the
 * host reference. leave ends the session once and defers its deletion.
 */
#include "templateeditor/TemplateEditSession.h"

#include "template/DrawableContent.h"
#include "template/ModelEquivalence.h"
#include "templateeditor/BoxGeometry.h"
#include "templateeditor/TemplateEditHost.h"

#include <QTimer>

#include <atomic>
#include <cmath>

namespace rv::templateeditor {

using edit::captureItemEntry;
using tmpl::TemplateModel;

namespace {

// Once 100 commands are on the stack, each new one pushes out the oldest, so undo may stop short
// of the state at opening.
constexpr int kUndoLimit = 100;
constexpr double kLengthTolerance = 0.001;
constexpr double kSizeTolerance = 0.001;
// A user unit is 1/96 inch, so 96 units give 25.4 mm and one unit about 0.2646 mm.
constexpr double kMmPerUserUnit = 25.4 / 96.0;

QString nextCacheKey(const QString &docId)
{
    // Process-wide, so that two sessions on one document never share job keys.
    static std::atomic<quint64> counter {0};
    // The counter yields the value before the increment: the first session in the process on
    // document "a" gets "tmpl-edit:a:0", the next session on it at least "tmpl-edit:a:1".
    return QStringLiteral("tmpl-edit:") + docId + QLatin1Char(':') + QString::number(counter.fetch_add(1));
}

QRectF toQRect(const tmpl::RectMm &r)
{
    return {r.x, r.y, r.w, r.h};
}

bool samePage(const tmpl::Page &a, const tmpl::Page &b)
{
    // Exact on purpose: NaN counts as a change.
    return a.widthMm == b.widthMm && a.heightMm == b.heightMm && a.marginL == b.marginL
        && a.marginT == b.marginT && a.marginR == b.marginR && a.marginB == b.marginB;
}

bool paperValueUnchanged(double a, double b)
{
    // A relative test can't work against zero, where the allowed difference would itself be zero,
    // so an absolute bound takes over.
    if (a == 0.0 || b == 0.0)
        return std::abs(a - b) <= 1e-12;
    // Allows one part in 10^12 of the smaller value. For 210, a difference of 1e-10 gives 100 <=
    // 210 and is unchanged, while 1e-9 gives 1000 and is a change. A NaN fails both tests and so
    // counts as changed.
    return std::abs(a - b) * 1e12 <= std::min(std::abs(a), std::abs(b));
}

bool contains(const tmpl::RectMm &r, double px, double py)
{
    // All four edges belong to the rectangle, so a point on the border shared by two adjoining
    // items lies in both.
    return r.x <= px && px <= r.x + r.w && r.y <= py && py <= r.y + r.h;
}

QVariantMap textBoxProperties(const tmpl::TextBox &box)
{
    // The first span found is the yardstick for the whole box; leading paragraphs without spans
    // are passed over. A box with no span at all reports an empty family and size 0, the same
    // marks as a mixed one.
    const tmpl::Span *first = nullptr;
    for (const auto &paragraph : box.paragraphs) {
        if (!paragraph.spans.empty()) {
            first = &paragraph.spans.front();
            break;
        }
    }
    QString family;
    double size = 0.0;
    if (first) {
        bool sameFamily = true;
        bool sameSize = true;
        for (const auto &paragraph : box.paragraphs) {
            for (const auto &span : paragraph.spans) {
                sameFamily = sameFamily && span.fontFamily == first->fontFamily;
                sameSize = sameSize && std::abs(span.fontSizePt - first->fontSizePt) <= 1e-6;
            }
        }
        family = sameFamily ? QString::fromStdString(first->fontFamily) : QString();
        // Spans of 12 and 14 pt report 0; 12 and 12.0000001 count as equal and report 12.
        size = sameSize ? first->fontSizePt : 0.0;
    }
    int alignment = 0;
    if (!box.paragraphs.empty()) {
        alignment = static_cast<int>(box.paragraphs.front().align);
        for (const auto &paragraph : box.paragraphs) {
            // Paragraphs that differ give -1, and a box without paragraphs keeps 0.
            if (static_cast<int>(paragraph.align) != alignment)
                alignment = -1;
        }
    }
    return {{QStringLiteral("kind"), QStringLiteral("text")}, {QStringLiteral("fontFamily"), family},
        {QStringLiteral("fontSizePt"), size}, {QStringLiteral("alignment"), alignment},
        {QStringLiteral("overflow"), static_cast<int>(box.overflow)},
        {QStringLiteral("penColor"), QString::fromStdString(box.penColor)},
        {QStringLiteral("quarterTurns"), static_cast<int>(box.quarterTurns)}};
}

QVariantMap objectProperties(const tmpl::SvgObject &object)
{
    return {{QStringLiteral("kind"), QStringLiteral("svg")},
        {QStringLiteral("quarterTurns"), static_cast<int>(object.quarterTurns)},
        {QStringLiteral("onePen"), object.onePenColor.has_value()},
        {QStringLiteral("onePenColor"), QString::fromStdString(object.onePenColor.value_or(std::string()))},
        // The native size is in SVG user units (96 per inch).
        {QStringLiteral("nativeWidthMm"), object.nativeW * kMmPerUserUnit},
        {QStringLiteral("nativeHeightMm"), object.nativeH * kMmPerUserUnit}};
}

}  // namespace

// The host is kept by reference and must outlive the session. The render cache's key is built from
// m_docId, so that member has to stay declared ahead of m_renderCache.
TemplateEditSession::TemplateEditSession(
    TemplateEditHost &host, int fileIndex, TemplateModel model, Source source, QObject *parent)
    : QObject(parent)
    , m_host(host)
    , m_fileIndex(fileIndex)
    , m_docId(host.targetDocId(fileIndex))
    , m_model(std::move(model))
    , m_source(source)
    , m_renderCache(nextCacheKey(m_docId))
{
    // The background is held apart from the model for the whole session; renderModel puts it back
    // for drawing. The reset is needed because a moved-from optional still counts as holding a
    // value.
    m_background = std::move(m_model.background);
    m_model.background.reset();
    m_hasBackground = m_background && tmpl::markupHasDrawableContent(m_background->svgBytes);
    // Copied after the background was taken out, so that m_model and m_baseline are alike at the
    // start and no unapplied change is reported.
    m_baseline = m_model;
    m_lastNotifiedPage = m_model.page;
    m_documentGeneration = m_host.documentGeneration();
    m_appliedRevision = m_host.appliedTemplateRevision(m_docId);
    m_renderContext = m_host.renderContext();
    m_toolsetPenColors = filteredPenColors();
    m_paperSize = m_host.paperSizeMm();

    // QUndoStack accepts a limit only while it is empty, so this has to come before any command is
    // pushed.
    m_undoStack.setUndoLimit(kUndoLimit);
    connect(&m_undoStack, &QUndoStack::canUndoChanged, this, &TemplateEditSession::undoStateChanged);
    connect(&m_undoStack, &QUndoStack::canRedoChanged, this, &TemplateEditSession::undoStateChanged);
    connect(&m_undoStack, &QUndoStack::undoTextChanged, this, &TemplateEditSession::undoStateChanged);
    connect(&m_undoStack, &QUndoStack::redoTextChanged, this, &TemplateEditSession::undoStateChanged);
    connect(
        this, &TemplateEditSession::selectionChanged, this, &TemplateEditSession::alignAvailabilityChanged);
    m_itemIdCache = itemIds();
    connect(&m_renderCache, &TemplateBoxRenderCache::itemChanged, this,
        &TemplateEditSession::renderStatusChanged);
    connect(&m_renderCache, &TemplateBoxRenderCache::suppressedItemChanged, this,
        &TemplateEditSession::renderStatusChanged);
    // Run by hand once, since the controller forwards column changes only to a session that is
    // already open.
    onHostCsvColumnsChanged();
    scheduleRender();
}

TemplateEditSession::~TemplateEditSession()
{
    // Repeated here because leave may never have run: the controller deletes its remaining
    // sessions directly when it is destroyed.
    teardownTextEdit();
    // The stack's commands die after this; none of their signals may reach a half-destroyed session.
    disconnect(&m_undoStack, nullptr, this, nullptr);
}

QRectF TemplateEditSession::marginRectMm() const
{
    return toQRect(marginBounds(m_model.page));
}

bool TemplateEditSession::canAddDefaultTextBox() const
{
    return marginRect(m_model.page).has_value();
}

bool TemplateEditSession::pageMatchesPaper() const
{
    // An unknown paper size, which the host gives as (-1, -1), counts as a match, so no mismatch
    // is reported without settings. Otherwise each side may be off by 0.5 mm: 210 against 210.4
    // matches, a turned page doesn't.
    if (m_paperSize.width() <= 0.0 || m_paperSize.height() <= 0.0)
        return true;
    return std::abs(m_model.page.widthMm - m_paperSize.width()) <= 0.5
        && std::abs(m_model.page.heightMm - m_paperSize.height()) <= 0.5;
}

QString TemplateEditSession::sourceKind() const
{
    switch (m_source.kindCode) {
    case 1:
        return QStringLiteral("svg");
    case 2:
        return QStringLiteral("textDocument");
    default:
        return QStringLiteral("blank");
    }
}

QStringList TemplateEditSession::itemIds() const
{
    // Text boxes come first, then SVG objects, each in model order. selectAll takes over this
    // order, and notifyModelChanged compares against it, so a mere reordering also counts as a
    // change of the list.
    QStringList ids;
    for (const auto &box : m_model.boxes)
        ids.append(QString::fromStdString(box.id));
    for (const auto &object : m_model.objects)
        ids.append(QString::fromStdString(object.id));
    return ids;
}

int TemplateEditSession::selectedTextBoxCount() const
{
    int count = 0;
    for (const QString &id : m_selection)
        count += findTextBox(m_model, id.toStdString()) ? 1 : 0;
    return count;
}

QString TemplateEditSession::selectedId() const
{
    return m_selection.size() == 1 ? m_selection.front() : QString();
}

QString TemplateEditSession::selectedKind() const
{
    return m_selection.size() == 1 && !m_selection.front().isEmpty() ? itemKind(m_selection.front())
                                                                     : QString();
}

QRectF TemplateEditSession::selectedRectMm() const
{
    return m_selection.size() == 1 ? itemRectMm(m_selection.front()) : QRectF(0, 0, 0, 0);
}

bool TemplateEditSession::rowPreviewAvailable() const
{
    return m_renderContext.options.dataMergeEnabled && !m_renderContext.options.csvFilePath.empty();
}

void TemplateEditSession::setPreviewRow(int row)
{
    // Zero stands for no row. Negative rows, and any row while no merge file is available, fall
    // back to it: row 3 without a CSV path becomes 0.
    const int value = row > 0 && rowPreviewAvailable() ? row : 0;
    if (value == m_previewRow)
        return;
    m_previewRow = value;
    emit previewRowChanged();
    scheduleRender();
}

void TemplateEditSession::setAlignReference(int reference)
{
    // Values outside the range from AlignToSelection to AlignToPage are ignored without a signal.
    if (reference < AlignToSelection || reference > AlignToPage || reference == m_alignReference)
        return;
    m_alignReference = reference;
    emit alignReferenceChanged();
    emit alignAvailabilityChanged();
}

bool TemplateEditSession::canAlign() const
{
    // Items aligned to one another need a partner; against any other reference a single item is
    // enough. canDistribute asks for one more in either case.
    return selectionCount() >= (m_alignReference == AlignToSelection ? 2 : 1);
}

bool TemplateEditSession::canDistribute() const
{
    return selectionCount() >= (m_alignReference == AlignToSelection ? 3 : 2);
}

int TemplateEditSession::pageOrientation() const
{
    const auto &page = m_model.page;
    if (std::abs(page.widthMm - page.heightMm) < 1e-6)
        return PageSquare;
    return page.widthMm > page.heightMm ? PageLandscape : PagePortrait;
}

bool TemplateEditSession::canSwapPageOrientation() const
{
    const auto &page = m_model.page;
    return pageEditable() && std::abs(page.widthMm - page.heightMm) >= 1e-6
        && page.heightMm >= std::max(0.0, page.marginL + page.marginR) + kMinItemSideMm
        && page.widthMm >= std::max(0.0, page.marginT + page.marginB) + kMinItemSideMm;
}

QString TemplateEditSession::itemKind(const QString &id) const
{
    const std::string key = id.toStdString();
    if (findTextBox(m_model, key))
        return QStringLiteral("text");
    if (findSvgObject(m_model, key))
        return QStringLiteral("svg");
    return {};
}

QRectF TemplateEditSession::itemRectMm(const QString &id) const
{
    const auto entry = captureItemEntry(m_model, id.toStdString());
    // An unknown id gives an all-zero rectangle, which callers can't tell from a real item of that
    // size; itemKind answers whether an item exists.
    return entry ? toQRect(edit::itemRect(*entry->item)) : QRectF(0, 0, 0, 0);
}

QVariantMap TemplateEditSession::itemProperties(const QString &id) const
{
    const std::string key = id.toStdString();
    if (const auto *box = findTextBox(m_model, key))
        return textBoxProperties(*box);
    if (const auto *object = findSvgObject(m_model, key))
        return objectProperties(*object);
    return {};
}

QString TemplateEditSession::itemAt(double xMm, double yMm) const
{
    // Objects win over text boxes, and within each list the last entry wins, hence the reverse
    // walk. Only the rectangle counts, so a blank spot inside an object is a hit too.
    for (auto it = m_model.objects.rbegin(); it != m_model.objects.rend(); ++it) {
        if (contains(it->rect, xMm, yMm))
            return QString::fromStdString(it->id);
    }
    for (auto it = m_model.boxes.rbegin(); it != m_model.boxes.rend(); ++it) {
        if (contains(it->rect, xMm, yMm))
            return QString::fromStdString(it->id);
    }
    return {};
}

QVariantMap TemplateEditSession::selectionProperties() const
{
    QVariantMap merged;
    int count = 0;
    for (const QString &id : m_selection) {
        const auto *box = findTextBox(m_model, id.toStdString());
        if (!box)
            continue;
        const QVariantMap p = textBoxProperties(*box);
        // The first text box supplies the whole map, and later ones only overwrite what differs
        // with the mixed marks of textBoxProperties. A mark stays once set, since another mismatch
        // writes the same value: sizes 12, 14, 12 end as 0. Without a text box, textBoxCount is
        // the only key.
        if (++count == 1) {
            merged = p;
            continue;
        }
        if (merged.value("fontFamily") != p.value("fontFamily"))
            merged["fontFamily"] = QString();
        if (std::abs(merged.value("fontSizePt").toDouble() - p.value("fontSizePt").toDouble()) > 1e-6)
            merged["fontSizePt"] = 0.0;
        for (const char *key : {"alignment", "overflow", "quarterTurns"}) {
            if (merged.value(key).toInt() != p.value(key).toInt())
                merged[key] = -1;
        }
        // Case is ignored, so "#FF0000" and "#ff0000" are one pen.
        if (merged.value("penColor").toString().compare(p.value("penColor").toString(), Qt::CaseInsensitive)
            != 0)
            merged["penColor"] = QString();
    }
    merged["textBoxCount"] = count;
    return merged;
}

QVariantMap TemplateEditSession::renderStatus(const QString &itemId) const
{
    // An item the cache doesn't know yet reads as pending, fitting, at scale 1 and without an
    // error. State and fit are derived independently of each other.
    const TemplateBoxRenderCache::Entry *entry = m_renderCache.entryFor(itemId);
    QString state = QStringLiteral("pending");
    QString fit = QStringLiteral("fits");
    if (entry && entry->state == TemplateBoxRenderCache::Ready)
        state = QStringLiteral("ready");
    else if (entry && entry->state == TemplateBoxRenderCache::Failed)
        state = QStringLiteral("failed");
    if (entry && entry->fit == 1)
        fit = QStringLiteral("shrunk");
    else if (entry && entry->fit == 2)
        fit = QStringLiteral("truncated");
    else if (entry && entry->fit == 3)
        fit = QStringLiteral("overflowed");
    return {{QStringLiteral("state"), state}, {QStringLiteral("fit"), fit},
        {QStringLiteral("appliedScale"), entry ? entry->appliedScale : 1.0},
        {QStringLiteral("error"), entry ? entry->error : QString()}};
}

void TemplateEditSession::setSelection(const QStringList &ids)
{
    // Order matters in this comparison, so the same ids arranged differently are a new selection.
    // Ids aren't checked here; select, toggleSelected and selectInRect see to that before calling.
    if (ids == m_selection)
        return;
    m_selection = ids;
    emit selectionChanged();
}

void TemplateEditSession::select(const QString &id)
{
    if (id.isEmpty()) {
        setSelection({});
        return;
    }
    // An id the model doesn't have leaves the selection as it was, while an empty id clears it.
    if (!itemKind(id).isEmpty())
        setSelection({id});
}

void TemplateEditSession::toggleSelected(const QString &id)
{
    // During a text edit the selection stays put, so toggling, selectAll and selectInRect do
    // nothing then.
    if (!m_editingBoxId.isEmpty() || id.isEmpty() || itemKind(id).isEmpty())
        return;
    QStringList next = m_selection;
    if (!next.removeOne(id))
        next.append(id);
    setSelection(next);
}

void TemplateEditSession::selectAll()
{
    if (m_editingBoxId.isEmpty())
        setSelection(itemIds());
}

void TemplateEditSession::clearSelection()
{
    setSelection({});
}

void TemplateEditSession::selectInRect(const QRectF &rectMm, bool additive)
{
    if (!m_editingBoxId.isEmpty())
        return;
    // A band dragged up or to the left has negative sides; normalizing makes the containment test
    // work for those too.
    const QRectF band = rectMm.normalized();
    QStringList next = additive ? m_selection : QStringList();
    for (const QString &id : itemIds()) {
        // An item must lie wholly within the band: one spanning 40 to 60 isn't taken by a band
        // from 0 to 50. Items already selected keep their place, and new ones follow in itemIds
        // order.
        if (band.contains(itemRectMm(id)) && !next.contains(id))
            next.append(id);
    }
    setSelection(next);
}

void TemplateEditSession::undo()
{
    // An open gesture or text edit is ended first, so the stack never moves beneath an edit in
    // progress. redo does the same.
    endGestureIfOpen();
    finishTextEdit();
    m_undoStack.undo();
}

void TemplateEditSession::redo()
{
    endGestureIfOpen();
    finishTextEdit();
    m_undoStack.redo();
}

void TemplateEditSession::cancel()
{
    leave();
}

void TemplateEditSession::close()
{
    leave();
}

void TemplateEditSession::leave()
{
    // Makes a second cancel or close harmless, including one made from a slot of the signals
    // below.
    if (!m_isOpen)
        return;
    endGestureIfOpen();
    finishTextEdit();
    // Cleared after the edits have ended, because scheduleRender ignores a closed session, but
    // before the signals, so that listeners to closed already get null from the controller's
    // session().
    m_isOpen = false;
    m_renderCache.releaseSuppressed();
    emit openChanged();
    emit closed();
    // Deferred because the call may come from one of the session's own signals, with its code
    // still on the call stack.
    deleteLater();
}

edit::Notifier TemplateEditSession::notifier()
{
    // The function captures a bare this, so whoever keeps it must not call it after the session is
    // gone.
    return [this](const QList<QString> &changed, const QList<QString> &toSelect) {
        notifyModelChanged(changed, toSelect);
    };
}

void TemplateEditSession::notifyModelChanged(
    const QList<QString> &changedIds, const QList<QString> &idsToSelect)
{
    // All state is settled before the first signal goes out, so a slot that reads back sees the
    // model, selection and flags in agreement. The revision rises on each notification, whatever
    // the change was.
    ++m_model.revision;
    const bool hadUnapplied = m_hasUnappliedChanges;
    // Compared with the baseline instead of simply set, so undoing everything turns the flag off
    // again.
    m_hasUnappliedChanges = !tmpl::modelsEquivalent(m_model, m_baseline, kLengthTolerance, kSizeTolerance);

    bool selectionMarked = false;
    // An empty list means keep the selection, not clear it.
    if (!idsToSelect.isEmpty() && idsToSelect != m_selection) {
        m_selection = idsToSelect;
        selectionMarked = true;
    }
    QStringList kept;
    for (const QString &id : std::as_const(m_selection)) {
        if (!id.isEmpty() && !itemKind(id).isEmpty())
            kept.append(id);
    }
    // kept is m_selection with the vanished ids left out, so comparing sizes is enough. With a and
    // b selected, deleting b leaves a and marks the selection.
    if (kept.size() != m_selection.size()) {
        m_selection = kept;
        selectionMarked = true;
    }
    // A change to a selected item counts as a selection change even when the ids stay the same,
    // because selectedRectMm and selectionProperties are derived from the item's contents.
    for (const QString &id : changedIds)
        selectionMarked = selectionMarked || m_selection.contains(id);

    const bool pageMarked = !samePage(m_model.page, m_lastNotifiedPage);
    m_lastNotifiedPage = m_model.page;

    emit revisionChanged();
    if (pageMarked)
        emit pageChanged();
    QStringList announced;
    // An id listed twice is announced once: a, b, a emits for a and b.
    for (const QString &id : changedIds) {
        if (announced.contains(id))
            continue;
        announced.append(id);
        emit itemChanged(id);
    }
    const QStringList ids = itemIds();
    // Adding, removing or reordering items gets here; moving or restyling one leaves the ids alone
    // and emits nothing.
    if (ids != m_itemIdCache) {
        m_itemIdCache = ids;
        emit itemsChanged();
    }
    if (selectionMarked)
        emit selectionChanged();
    if (m_hasUnappliedChanges != hadUnapplied)
        emit hasUnappliedChangesChanged();
    invalidateRenders();
}

void TemplateEditSession::invalidateRenders()
{
    // Counts render-relevant changes separately from the model's revision; runRender stamps it on
    // the copy it hands out. Host context refreshes call scheduleRender alone and so leave it as
    // it is.
    ++m_renderCounter;
    scheduleRender();
}

void TemplateEditSession::scheduleRender()
{
    // Refreshed at once on every call, even when a render is already pending or the session has
    // closed.
    if (m_strokeEdit)
        m_strokeEdit->refresh();
    if (!m_isOpen || m_renderPending)
        return;
    m_renderPending = true;
    QTimer::singleShot(0, this, &TemplateEditSession::runRender);
}

void TemplateEditSession::runRender()
{
    // Reset before the request, so a change made while it runs can post another render. The open
    // check is repeated because the session may have closed since the timer was set.
    m_renderPending = false;
    if (!m_isOpen)
        return;
    TemplateModel copy = renderModel();
    copy.revision = m_renderCounter;
    m_renderCache.request(copy, m_renderContext, m_previewRow);
}

TemplateModel TemplateEditSession::renderModel() const
{
    TemplateModel copy = m_model;
    copy.background = m_background;
    // While a box is being edited, its live paragraphs replace the stored ones in the copy alone;
    // m_model keeps its own text. With no live paragraphs the stored text is drawn.
    if (m_editingBoxId.isEmpty() || m_liveParagraphs.empty())
        return copy;
    const std::string id = m_editingBoxId.toStdString();
    for (tmpl::TextBox &box : copy.boxes) {
        if (box.id == id)
            box.paragraphs = m_liveParagraphs;
    }
    return copy;
}

void TemplateEditSession::onHostRenderContextChanged()
{
    if (!m_isOpen)
        return;
    // The context isn't exchanged in the middle of an apply; the flag records that a refresh is
    // owed.
    if (m_applying) {
        m_contextRefreshDeferred = true;
        return;
    }
    const bool wasAvailable = rowPreviewAvailable();
    const std::int32_t seed = m_renderContext.seed;
    m_renderContext = m_host.renderContext();
    // The host's new context may carry another seed, so the previous one is put back and stays the
    // same across refreshes.
    m_renderContext.seed = seed;
    if (rowPreviewAvailable() != wasAvailable)
        emit rowPreviewAvailableChanged();
    // Keeps the rule of setPreviewRow that a row above zero exists only while a preview is
    // available. The second scheduleRender below costs no extra render, as one is already pending.
    if (m_previewRow > 0 && !rowPreviewAvailable()) {
        m_previewRow = 0;
        emit previewRowChanged();
        scheduleRender();
    }
    refreshEditTokens();
    scheduleRender();
}

QStringList TemplateEditSession::filteredPenColors() const
{
    QStringList kept;
    for (const QString &color : m_host.toolsetPenColors()) {
        // Normalized before the duplicate test, so " #FF0000" and "#ff0000" yield one entry, at
        // the place of the first. Text that is no hex colour is dropped.
        const QString c = color.trimmed().toLower();
        if (tmpl::isHexColor(c.toStdString()) && !kept.contains(c))
            kept.append(c);
    }
    return kept;
}

void TemplateEditSession::onHostToolsetChanged()
{
    const QStringList colors = filteredPenColors();
    if (colors == m_toolsetPenColors)
        return;
    m_toolsetPenColors = colors;
    emit toolsetPenColorsChanged();
}

void TemplateEditSession::onHostPaperChanged()
{
    const QSizeF paper = m_host.paperSizeMm();
    // The stored size isn't updated for a tiny difference, so small drifts add up against the last
    // accepted size and are noticed in the end.
    if (paperValueUnchanged(paper.width(), m_paperSize.width())
        && paperValueUnchanged(paper.height(), m_paperSize.height()))
        return;
    m_paperSize = paper;
    // The page itself is untouched; the signal is sent because pageMatchesPaper depends on the
    // paper size too.
    emit pageChanged();
}

const tmpl::TextBox *TemplateEditSession::findTextBox(const TemplateModel &model, const std::string &id)
{
    // The result points into the model's own list, so it must not be kept across a change to that
    // list. findSvgObject works the same way.
    for (const auto &box : model.boxes) {
        if (box.id == id)
            return &box;
    }
    return nullptr;
}

const tmpl::SvgObject *TemplateEditSession::findSvgObject(const TemplateModel &model, const std::string &id)
{
    for (const auto &object : model.objects) {
        if (object.id == id)
            return &object;
    }
    return nullptr;
}

}  // namespace rv::templateeditor

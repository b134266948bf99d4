/*
 * Passes field reads and edits on to the current edit session and words a note when the stored
 * value differs from the typed one. Only the note, the display unit and the session's connections
 * are kept here, so a single changed() makes the bound fields ask the session again. An item edit
 * goes through writeSelected, which lets the session's setter finish before it compares the stored
 * rectangles with the typed value. That order is needed because a revision signal clears the note,
 * so a note set earlier could be lost.
 */
#include "templateeditor/TemplateInspectorModel.h"

#include "templateeditor/TemplateEditSession.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace rv::templateeditor {

namespace {

// Two lengths closer than this are the same to the editor.
constexpr double kSameMm = 0.001;

// The rectangle component that a field name stands for; empty for other names.
std::function<double(const QRectF &)> rectComponent(const QString &name)
{
    if (name == QLatin1String("xMm"))
        return [](const QRectF &r) { return r.x(); };
    if (name == QLatin1String("yMm"))
        return [](const QRectF &r) { return r.y(); };
    if (name == QLatin1String("wMm"))
        return [](const QRectF &r) { return r.width(); };
    if (name == QLatin1String("hMm"))
        return [](const QRectF &r) { return r.height(); };
    // The empty function tests as false, which isFieldVarious relies on; writeSelected and
    // limitReason call the result unchecked and so need one of the four names.
    return {};
}

// The field's title as the inspector shows it.
QString fieldTitle(const QString &name)
{
    return name.left(1).toUpper();
}

}  // namespace

TemplateInspectorModel::TemplateInspectorModel(QObject *parent)
    : QObject(parent)
{ }

// The connected lambdas use members of this object, so the links are cut while those members still
// exist; QObject's own destructor would come too late for that.
TemplateInspectorModel::~TemplateInspectorModel()
{
    disconnectSession();
}

void TemplateInspectorModel::disconnectSession()
{
    for (const QMetaObject::Connection &connection : m_connections)
        disconnect(connection);
    m_connections.clear();
}

void TemplateInspectorModel::setSession(TemplateEditSession *session)
{
    if (session == m_session.data())
        return;
    disconnectSession();
    setLimitNote({});
    m_session = session;
    if (session) {
        const auto changedAndNoteCleared = [this] {
            setLimitNote({});
            emit changed();
        };
        m_connections << connect(
            session, &TemplateEditSession::selectionChanged, this, changedAndNoteCleared);
        // On its own, this signal refreshes the fields and leaves the note standing.
        m_connections << connect(
            session, &TemplateEditSession::pageChanged, this, &TemplateInspectorModel::changed);
        m_connections << connect(session, &TemplateEditSession::revisionChanged, this, changedAndNoteCleared);
        // The QPointer is already null when destroyed() is emitted, so whoever reads the
        // properties on these signals sees no session.
        m_connections << connect(session, &QObject::destroyed, this, [this] {
            m_connections.clear();
            setLimitNote({});
            emit sessionChanged();
            emit changed();
        });
    }
    emit sessionChanged();
    emit changed();
}

bool TemplateInspectorModel::hasSelection() const
{
    return m_session && m_session->selectionCount() > 0;
}

QString TemplateInspectorModel::selectionKind() const
{
    return m_session ? m_session->selectedKind() : QString();
}

QRectF TemplateInspectorModel::firstRect() const
{
    if (!hasSelection())
        return {};
    return m_session->itemRectMm(m_session->selectedIds().constFirst());
}

void TemplateInspectorModel::writeSelected(
    bool (TemplateEditSession::*setter)(double), const QString &field, double value)
{
    if (!hasSelection())
        return;
    const auto component = rectComponent(field);
    // Taken before the setter runs, so the same items are checked before and after it.
    const QStringList ids = m_session->selectedIds();
    // A field that loses the keyboard hands back what it shows: no edit, so
    // what the note says of the last one still holds.
    if (std::all_of(ids.begin(), ids.end(), [&](const QString &id) {
            // One item that differs is enough to make this an edit. With 10.0004 stored and 10
            // typed, the difference of 0.0004 counts as none; NaN never passes this test and goes
            // on to the setter.
            return std::abs(component(m_session->itemRectMm(id)) - value) <= kSameMm;
        })) {
        emit changed();
        return;
    }
    (m_session->*setter)(value);
    // The session keeps every item on the page; a typed value it had to
    // change (or that was already held off the page) is said so, not just
    // replaced in the field. A size of 0 or less is refused, not limited.
    const bool isSize = field == QLatin1String("wMm") || field == QLatin1String("hMm");
    // A typed X of -3 that is stored as 0 sets the note, while a typed width of -3 leaves it
    // empty.
    const bool limited = std::isfinite(value) && (!isSize || value > 0.0)
        && std::any_of(ids.begin(), ids.end(), [&](const QString &id) {
               return std::abs(component(m_session->itemRectMm(id)) - value) > kSameMm;
           });
    setLimitNote(limited ? limitReason(field, value) : QString());
    emit changed();
}

QString TemplateInspectorModel::length(double mm) const
{
    constexpr double kMmPerInch = 25.4;
    return m_unitsInMM ? tr("%1 mm").arg(mm, 0, 'f', 2) : tr("%1 in").arg(mm / kMmPerInch, 0, 'f', 2);
}

// Needs a session with a selection, and must run after the setter, because it takes the stored
// rectangle as the limited result.
QString TemplateInspectorModel::limitReason(const QString &field, double typed) const
{
    const QString title = fieldTitle(field);
    if (m_session->selectionCount() != 1)
        return tr("%1 was limited to keep the %2 on the page.").arg(title, itemWord());
    const QRectF rect = m_session->itemRectMm(m_session->selectedId());
    const bool across = field == QLatin1String("xMm") || field == QLatin1String("wMm");
    const double page = across ? m_session->pageWidthMm() : m_session->pageHeightMm();
    const QString side = across ? tr("wide") : tr("high");
    const double shown = rectComponent(field)(rect);
    // The stored value lies above the typed one, as when X is typed as -5 and held at 0.
    if (typed < shown)
        return tr("%1 was limited to %2: the %3 can't start before the page's edge.")
            .arg(title, length(shown), itemWord());
    if (field == QLatin1String("xMm") || field == QLatin1String("yMm")) {
        const double size = across ? rect.width() : rect.height();
        // For a box 50 mm wide on a 210 mm page, X typed as 200 and stored as 160 is explained by
        // these two widths. The side word fills %5 in both places.
        return tr("%1 was limited to %2: the %3 is %4 %5 on a page %6 %5.")
            .arg(title, length(shown), itemWord(), length(size), side, length(page));
    }
    const double start = across ? rect.x() : rect.y();
    // A box at X 150 on a 210 mm page has 60 mm left, so a width typed as 80 and stored as 60 is
    // explained by the start and the page size.
    return tr("%1 was limited to %2: from %3 %4 the page, %5 %6, has no more room.")
        .arg(title, length(shown), across ? QStringLiteral("X") : QStringLiteral("Y"), length(start),
            length(page), side);
}

QString TemplateInspectorModel::itemWord() const
{
    if (m_session->selectionCount() > 1)
        return tr("items");
    return m_session->selectedKind() == QLatin1String("svg") ? tr("object") : tr("box");
}

void TemplateInspectorModel::setLimitNote(const QString &note)
{
    if (note == m_limitNote)
        return;
    m_limitNote = note;
    emit limitNoteChanged();
}

void TemplateInspectorModel::setXMm(double value)
{
    writeSelected(&TemplateEditSession::setSelectedX, QStringLiteral("xMm"), value);
}

void TemplateInspectorModel::setYMm(double value)
{
    writeSelected(&TemplateEditSession::setSelectedY, QStringLiteral("yMm"), value);
}

void TemplateInspectorModel::setWMm(double value)
{
    writeSelected(&TemplateEditSession::setSelectedW, QStringLiteral("wMm"), value);
}

void TemplateInspectorModel::setHMm(double value)
{
    writeSelected(&TemplateEditSession::setSelectedH, QStringLiteral("hMm"), value);
}

double TemplateInspectorModel::pageWidthMm() const
{
    return m_session ? m_session->pageWidthMm() : 0.0;
}

double TemplateInspectorModel::pageHeightMm() const
{
    return m_session ? m_session->pageHeightMm() : 0.0;
}

void TemplateInspectorModel::setPageWidthMm(double value)
{
    if (!m_session)
        return;
    // The session takes both sides together, so the other one is passed back as it stands.
    m_session->setPageSize(value, m_session->pageHeightMm());
    emit changed();
}

void TemplateInspectorModel::setPageHeightMm(double value)
{
    if (!m_session)
        return;
    m_session->setPageSize(m_session->pageWidthMm(), value);
    emit changed();
}

bool TemplateInspectorModel::pageEditable() const
{
    return m_session && m_session->pageEditable();
}

bool TemplateInspectorModel::isFieldVarious(const QString &propertyName) const
{
    const auto component = rectComponent(propertyName);
    if (!component)
        return false;
    if (!hasSelection())
        return true;
    const QStringList ids = m_session->selectedIds();
    // Items are compared with the first one, not with each other: 0, 0.0008 and -0.0008 count as
    // equal although the last two are 0.0016 apart.
    const double reference = component(m_session->itemRectMm(ids.constFirst()));
    for (const QString &id : ids) {
        if (std::abs(component(m_session->itemRectMm(id)) - reference) > kSameMm)
            return true;
    }
    return false;
}

}  // namespace rv::templateeditor

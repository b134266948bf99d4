#include "templateeditor/TemplateEditorSupport.h"

#include "document/svgConverter.h"
#include "settings/JSettings.h"
#include "templateeditor/EditorWindowGeometry.h"
#include "templateeditor/MergeTokens.h"
#include "templateeditor/StrokeEditController.h"
#include "templateeditor/TemplateEditSession.h"
#include "text/FontNames.h"

#include <QAbstractItemModel>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QSet>
#include <QVariantMap>
#include <QWindow>

#include <cmath>

namespace rv::templateeditor {

namespace {

constexpr double kPaperMatchToleranceMm = 0.5;
// Text shrunk below this scale counts as not fitting.
constexpr double kShrunkOverflowScale = 0.7;
constexpr int kMaxNamedFields = 3;

QVariantMap statusLine(const QString &text, bool warning)
{
    return {{QStringLiteral("text"), text}, {QStringLiteral("warning"), warning}};
}

PixelRect toPixels(const QRect &r)
{
    return {r.x(), r.y(), r.width(), r.height()};
}

}  // namespace

struct TemplateEditorSupport::Impl
{
    QPointer<document::svgConverter> fontSource;
    QPointer<QAbstractItemModel> paperModel;
    QPointer<rv::settings::JSettings> settings;
    QRect fallbackGeometry;
    int fallbackAlignReference = TemplateEditSession::AlignToSelection;
    QMetaObject::Connection settingsConnection;
};

TemplateEditorSupport::TemplateEditorSupport(
    document::svgConverter *fontSource, QAbstractItemModel *paperModel, QObject *parent)
    : QObject(parent)
    , d(std::make_unique<Impl>())
{
    d->fontSource = fontSource;
    d->paperModel = paperModel;
    if (fontSource)
        connect(
            fontSource, &document::svgConverter::fontListUpdated, this, &TemplateEditorSupport::fontsChanged);
}

TemplateEditorSupport::~TemplateEditorSupport() = default;

void TemplateEditorSupport::setSettings(rv::settings::JSettings *settings)
{
    if (d->settings && d->settings == settings)
        return;
    const int before = alignReference();
    disconnect(d->settingsConnection);
    d->settings = settings;
    if (settings)
        d->settingsConnection = connect(settings, &rv::settings::JSettings::templateAlignReferenceChanged,
            this, &TemplateEditorSupport::alignReferenceChanged);
    if (alignReference() != before)
        emit alignReferenceChanged();
}

int TemplateEditorSupport::alignReference() const
{
    return d->settings ? d->settings->templateAlignReference() : d->fallbackAlignReference;
}

void TemplateEditorSupport::setAlignReference(int reference)
{
    if (reference < TemplateEditSession::AlignToSelection || reference > TemplateEditSession::AlignToPage)
        return;
    if (reference == alignReference())
        return;
    if (d->settings) {
        // The settings' own change signal, forwarded, announces it.
        d->settings->setTemplateAlignReference(reference);
        return;
    }
    d->fallbackAlignReference = reference;
    emit alignReferenceChanged();
}

QVariantList TemplateEditorSupport::fontEntriesFor(const QStringList &reportedNames)
{
    QVariantList entries;
    QSet<QString> listed;
    for (const rv::text::FontTableEntry &row : rv::text::fontDisplayNameTable()) {
        const QString internal = QString::fromStdString(row.engineName);
        const QString display = QString::fromStdString(row.displayName);
        entries.append(QVariantMap {
            {QStringLiteral("displayName"), display}, {QStringLiteral("internalName"), internal}});
        listed << internal << display;
    }
    for (const QString &name : reportedNames) {
        if (listed.contains(name))
            continue;
        listed << name;
        entries.append(
            QVariantMap {{QStringLiteral("displayName"), name}, {QStringLiteral("internalName"), name}});
    }
    return entries;
}

QVariantList TemplateEditorSupport::fontEntries() const
{
    return fontEntriesFor(d->fontSource ? d->fontSource->getAvailableFontNames() : QStringList());
}

QString TemplateEditorSupport::displayNameFor(const QString &family) const
{
    const std::optional<rv::text::FontTableEntry> row = rv::text::findFontTableEntry(family.toStdString());
    return row ? QString::fromStdString(row->displayName) : family;
}

QVariantList TemplateEditorSupport::paperPresets() const
{
    if (!d->paperModel)
        return {};
    const QHash<int, QByteArray> roles = d->paperModel->roleNames();
    const int nameRole = roles.key("name", -1);
    const int widthRole = roles.key("width", -1);
    const int heightRole = roles.key("height", -1);
    if (nameRole < 0 || widthRole < 0 || heightRole < 0)
        return {};
    QVariantList presets;
    for (int row = 0; row < d->paperModel->rowCount(); ++row) {
        const QModelIndex index = d->paperModel->index(row, 0);
        presets.append(QVariantMap {{QStringLiteral("name"), index.data(nameRole).toString()},
            {QStringLiteral("widthMm"), index.data(widthRole).toDouble()},
            {QStringLiteral("heightMm"), index.data(heightRole).toDouble()}});
    }
    return presets;
}

QString TemplateEditorSupport::formatLength(double mm, bool unitsMm) const
{
    if (unitsMm)
        return QString::number(mm, 'f', 1) + QStringLiteral(" mm");
    return QString::number(mm / 25.4, 'f', 2) + QStringLiteral(" in");
}

QString TemplateEditorSupport::formatSize(double wMm, double hMm, bool unitsMm) const
{
    return formatLength(wMm, unitsMm) + QStringLiteral(" × ") + formatLength(hMm, unitsMm);
}

int TemplateEditorSupport::presetIndexFor(double wMm, double hMm) const
{
    const auto near = [](double a, double b) { return std::abs(a - b) <= kPaperMatchToleranceMm; };
    const QVariantList presets = paperPresets();
    for (int i = 0; i < presets.size(); ++i) {
        const QVariantMap preset = presets[i].toMap();
        const double w = preset.value(QStringLiteral("widthMm")).toDouble();
        const double h = preset.value(QStringLiteral("heightMm")).toDouble();
        if ((near(w, wMm) && near(h, hMm)) || (near(w, hMm) && near(h, wMm)))
            return i;
    }
    return -1;
}

QString TemplateEditorSupport::pageLabel(TemplateEditSession *session, bool unitsMm) const
{
    if (!session)
        return {};
    const double w = session->pageWidthMm();
    const double h = session->pageHeightMm();
    const int preset = presetIndexFor(w, h);
    if (preset < 0)
        return tr("Custom · %1").arg(formatSize(w, h, unitsMm));
    const QString name = paperPresets()[preset].toMap().value(QStringLiteral("name")).toString();
    return h >= w ? tr("%1 · Portrait").arg(name) : tr("%1 · Landscape").arg(name);
}

QString TemplateEditorSupport::documentLabel(int fileIndex) const
{
    if (!d->fontSource)
        return {};
    const QString file = d->fontSource->inputFileName();
    if (d->fontSource->documentMode() != document::svgConverter::FileBatch)
        return file;
    return tr("Editing %1 of %2: %3").arg(fileIndex + 1).arg(d->fontSource->fileCount()).arg(file);
}

QStringList TemplateEditorSupport::overflowingBoxIds(TemplateEditSession *session) const
{
    if (!session)
        return {};
    QStringList ids;
    for (const QString &id : session->itemIds()) {
        if (session->itemKind(id) != QStringLiteral("text"))
            continue;
        const QVariantMap status = session->renderStatus(id);
        const QString fit = status.value(QStringLiteral("fit")).toString();
        if (fit == QStringLiteral("overflowed")
            || (fit == QStringLiteral("shrunk")
                && status.value(QStringLiteral("appliedScale")).toDouble() < kShrunkOverflowScale))
            ids << id;
    }
    return ids;
}

QString TemplateEditorSupport::mergeFieldProblem(TemplateEditSession &session) const
{
    const QVariantList tokens = session.editTokens();
    for (const QVariant &value : tokens) {
        const QVariantMap token = value.toMap();
        if (token.value(QStringLiteral("kind")).toString() != QStringLiteral("malformed"))
            continue;
        if (token.value(QStringLiteral("nested")).toBool())
            return QStringLiteral("Merge fields can't be nested: write a prefix as {{[[ for ]]column}}");
        const QString written = session.plainTextRange(
            token.value(QStringLiteral("start")).toInt(), token.value(QStringLiteral("end")).toInt());
        return tr("This merge field isn't written correctly: %1").arg(written);
    }

    QStringList names;
    QSet<QString> keys;
    for (const QVariant &value : tokens) {
        const QVariantMap token = value.toMap();
        if (!token.value(QStringLiteral("missing")).toBool())
            continue;
        const QString column = token.value(QStringLiteral("column")).toString();
        const QString key = fieldKey(column);
        if (keys.contains(key))
            continue;
        keys.insert(key);
        names << column;
    }
    const int k = static_cast<int>(names.size());
    if (k == 0)
        return {};
    if (k == 1)
        return tr("1 field doesn't match a column in the CSV: %1").arg(names.front());
    QString shown = names.mid(0, kMaxNamedFields).join(QStringLiteral(", "));
    if (k > kMaxNamedFields)
        shown += tr(" and %1 more").arg(k - kMaxNamedFields);
    return tr("%1 fields don't match a column in the CSV: %2").arg(k).arg(shown);
}

QVariantList TemplateEditorSupport::statusLines(TemplateEditSession *session, bool unitsMm) const
{
    if (!session)
        return {};
    QVariantList lines;
    if (!session->lastError().isEmpty())
        lines << statusLine(session->lastError(), true);

    if (const StrokeEditController *edit = session->strokeEdit()) {
        const QString text = edit->statusText();
        // Waiting for a slow render is no warning; text that can't be drawn is.
        const bool problem
            = edit->reasons() & (StrokeEditController::Failed | StrokeEditController::Truncated);
        if (!text.isEmpty())
            lines << statusLine(text, problem);
    }

    const int overflowing = static_cast<int>(overflowingBoxIds(session).size());
    if (overflowing == 1)
        lines << statusLine(tr("Text doesn't fit in 1 text box."), true);
    else if (overflowing > 1)
        lines << statusLine(tr("Text doesn't fit in %1 text boxes.").arg(overflowing), true);

    const QString step = nextStep(session);
    if (step == QStringLiteral("editing")) {
        const QString problem = mergeFieldProblem(*session);
        if (!problem.isEmpty())
            lines << statusLine(problem, true);
    }

    if (!session->pageMatchesPaper()) {
        const QSizeF paper = session->paperSizeMm();
        const int preset = presetIndexFor(paper.width(), paper.height());
        QString described;
        if (preset < 0) {
            described = formatSize(paper.width(), paper.height(), unitsMm);
        } else {
            const QString name = paperPresets()[preset].toMap().value(QStringLiteral("name")).toString();
            described = paper.width() <= paper.height() ? tr("%1, portrait").arg(name)
                                                        : tr("%1, landscape").arg(name);
        }
        lines << statusLine(tr("Page differs from the paper in Prepare (%1)").arg(described), false);
    }

    if (step == QStringLiteral("finish")) {
        lines << statusLine(
            tr("Double-click a text box to edit it, or click Apply when you're done."), false);
    } else if (step == QStringLiteral("editing")) {
        bool canInsertColumn = false;
        if (session->fieldsState() == QStringLiteral("ready")) {
            for (const QVariant &value : session->fieldEntries()) {
                const QVariantMap entry = value.toMap();
                canInsertColumn = canInsertColumn
                    || (entry.value(QStringLiteral("section")).toString() == QStringLiteral("csv")
                        && entry.value(QStringLiteral("insertable")).toBool());
            }
        }
        lines << statusLine(
            canInsertColumn ? tr(
                "Type in the box, or use Insert Field to add a merge field. Click Apply when you're done.")
                            : tr("Type in the box. Click Apply when you're done."),
            false);
    } else {
        lines << statusLine(tr("Add a text box to start."), false);
    }

    const int unliftable = session->unliftableTextCount();
    if (unliftable == 1)
        lines << statusLine(tr("1 text object in this file can't be edited here."), false);
    else if (unliftable > 1)
        lines << statusLine(tr("%1 text objects in this file can't be edited here.").arg(unliftable), false);

    if (session->sourceKind() == QStringLiteral("textDocument"))
        lines << statusLine(tr("Pen defects will be re-randomized for this document when you apply."), false);
    return lines;
}

QStringList TemplateEditorSupport::usedPenColors(TemplateEditSession *session) const
{
    return session ? session->toolsetPenColors() : QStringList();
}

QString TemplateEditorSupport::nextStep(TemplateEditSession *session) const
{
    if (!session)
        return {};
    bool hasTextBox = false;
    for (const QString &id : session->itemIds())
        hasTextBox = hasTextBox || session->itemKind(id) == QStringLiteral("text");
    if (!hasTextBox)
        return QStringLiteral("addTextBox");
    return session->editingBoxId().isEmpty() ? QStringLiteral("finish") : QStringLiteral("editing");
}

QRect TemplateEditorSupport::savedGeometry() const
{
    return d->settings ? d->settings->templateEditorGeometry() : d->fallbackGeometry;
}

QRect TemplateEditorSupport::restoredEditorGeometry(QWindow *window, const QSize &minSize) const
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    QList<QRect> available;
    for (const QScreen *screen : screens)
        available << screen->availableGeometry();

    QScreen *preferred = nullptr;
    if (window && window->transientParent() && window->transientParent()->screen())
        preferred = window->transientParent()->screen();
    else if (window && window->screen())
        preferred = window->screen();
    else
        preferred = QGuiApplication::primaryScreen();

    return restoredEditorGeometry(available, static_cast<int>(screens.indexOf(preferred)),
        window ? window->frameMargins() : QMargins(), minSize);
}

QRect TemplateEditorSupport::restoredEditorGeometry(
    const QList<QRect> &screens, int preferredIndex, const QMargins &frameMargins, const QSize &minSize) const
{
    std::vector<PixelRect> areas;
    for (const QRect &screen : screens)
        areas.push_back(toPixels(screen));
    const PixelRect placed = fitEditorGeometry(toPixels(savedGeometry()), areas, preferredIndex,
        {minSize.width(), minSize.height()}, kDefaultEditorWindowSize,
        {frameMargins.left(), frameMargins.top(), frameMargins.right(), frameMargins.bottom()});
    return QRect(placed.x, placed.y, placed.width, placed.height);
}

void TemplateEditorSupport::saveEditorGeometry(const QRect &normalGeometry)
{
    if (!normalGeometry.isValid())
        return;
    if (d->settings)
        d->settings->setTemplateEditorGeometry(normalGeometry);
    else
        d->fallbackGeometry = normalGeometry;
}

}  // namespace rv::templateeditor

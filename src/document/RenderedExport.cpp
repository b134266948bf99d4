/*
 * Writes the active page in its final placement, either as SVG text or as plot data. The entry
 * point checks settings and paper, has the text rendered again, builds one placement matrix and
 * hands it to the writer for the format. The SVG path wraps the source's content in a group
 * carrying that matrix, while the plot path transforms a copy of the parsed drawing. Both end in
 * the same replacing file write. Failures return false and leave a message in the last-error
 * field, which is cleared at the start of each run.
 */
#include "document/RenderedExport.h"

#include <QUrl>

#include <clocale>
#include <cmath>
#include <exception>
#include <iomanip>
#include <locale>
#include <sstream>
#include <utility>

#include "base/FileReplacing.h"
#include "base/NumberText.h"
#include "document/DocumentContext.h"
#include "document/DocumentPages.h"
#include "document/LiveDocument.h"
#include "document/PageSnapshot.h"
#include "gcode/GCodeGenerator.h"
#include "gcodecore/paths/PlacementTransform.h"
#include "gcodecore/svg/NestedSvgFlattening.h"
#include "gcodecore/svg/SvgImageCopy.h"
#include "gcodecore/svg/SvgLog.h"
#include "gcodecore/svg/SvgTextUtils.h"
#include "settings/JSettings.h"

namespace rv::document {

namespace {

// One user unit is 1/96 inch, so this is 25.4 / 96.
constexpr double kMillimetresPerUserUnit = 0.26458333333333334;

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// A document type declaration with an internal subset defines entities the
// content may use; the export keeps it so the file stays well-formed.
std::string internalSubsetDoctype(const std::string &source)
{
    const std::size_t start = source.find("<!DOCTYPE");
    const std::size_t root = source.find("<svg");
    if (start == std::string::npos || (root != std::string::npos && root < start))
        return {};
    // Skips the nine characters of the opening keyword. The scan then ends at the first closing
    // angle bracket outside quotes and square brackets, so those that end the entity declarations
    // inside the subset, at depth 1, don't cut the text short.
    std::size_t i = start + 9;
    int depth = 0;
    bool subset = false;
    char quote = 0;
    for (; i < source.size(); ++i) {
        const char c = source[i];
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '[') {
            ++depth;
            subset = true;
        } else if (c == ']') {
            --depth;
        } else if (c == '>' && depth <= 0) {
            break;
        }
    }
    if (!subset || i >= source.size())
        return {};
    return source.substr(start, i - start + 1);
}

std::string formatSvgNumber(std::ostringstream &out, double value)
{
    // The stream is reused for its locale and precision; emptying its buffer keeps earlier numbers
    // out of the result.
    out.str({});
    out << value;
    return out.str();
}

}  // namespace

QString svgAttributeValue(const QString &tag, const QString &name)
{
    qsizetype from = 0;
    while (true) {
        const qsizetype at = tag.indexOf(name, from);
        if (at < 0 || name.isEmpty())
            return {};
        // A rejected match resumes one character further on, so a search for width passes over
        // stroke-width, where a hyphen precedes the name, and still finds a width attribute after
        // it.
        from = at + 1;
        if (at > 0) {
            const QChar before = tag.at(at - 1);
            if (before != u' ' && before != u'\t' && before != u'\n' && before != u'\r')
                continue;
        }
        qsizetype i = at + name.size();
        while (i < tag.size() && (tag.at(i) == u' ' || tag.at(i) == u'\t'))
            ++i;
        if (i >= tag.size() || tag.at(i) != u'=')
            continue;
        ++i;
        while (i < tag.size() && (tag.at(i) == u' ' || tag.at(i) == u'\t'))
            ++i;
        if (i >= tag.size() || (tag.at(i) != u'"' && tag.at(i) != u'\''))
            continue;
        const QChar quote = tag.at(i);
        const qsizetype end = tag.indexOf(quote, i + 1);
        if (end < 0)
            continue;
        return tag.mid(i + 1, end - i - 1);
    }
}

// Leaves out untouched on failure. The unit must match to the last character and in lower case:
// "10mm" gives about 37.8 and "2in" gives 192, while "10MM" and "50%" fail.
bool parseSvgLengthPx(const QString &text, double &out)
{
    if (text.isEmpty())
        return false;
    const std::string bytes = text.toStdString();
    const rv::base::NumberPrefix number = rv::base::parseNumberPrefix(bytes);
    if (number.consumed == 0)
        return false;
    std::size_t i = number.consumed;
    while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\t'))
        ++i;
    const std::string unit = bytes.substr(i);
    static const std::pair<const char *, double> units[] = {{"px", 1.0}, {"mm", 3.7795275590551185},
        {"cm", 37.79527559055118}, {"in", 96.0}, {"pt", 1.3333333333333333}, {"pc", 16.0}};
    if (unit.empty()) {
        out = number.value;
        return true;
    }
    for (const auto &[name, factor] : units) {
        if (unit == name) {
            out = number.value * factor;
            return true;
        }
    }
    return false;
}

RenderedExport::RenderedExport(const rv::gcode::GCodeGenerator &generator, const DocumentPages &pages,
    const DocumentContext &context, const LiveDocument &live, Ties ties)
    : m_generator(generator)
    , m_pages(pages)
    , m_context(context)
    , m_live(live)
    , m_ties(std::move(ties))
{ }

rvsvgcore::PlotData RenderedExport::header() const
{
    // Works without settings too, falling back to model 8 with rotation on. Row and seed are
    // filled only in merge batch mode with an active page, and a seed of 0 counts as none.
    rvsvgcore::PlotData header;
    header.application = "Rivvel Vantor Software - " + m_generator.versionText;
    header.model = std::to_string(m_settings ? m_settings->plobTargetModel() : 8);
    header.autoRotate = (!m_settings || m_settings->plobAutoRotate()) ? 1 : 0;
    if (const PageSnapshot *page = m_pages.mode() == DocumentKinds::MergeBatch ? m_pages.active() : nullptr) {
        header.row = page->mergeRowNumber;
        if (page->randSeed != 0)
            header.randSeed = std::to_string(page->randSeed);
    }
    return header;
}

rvsvgcore::PlobOptions RenderedExport::options() const
{
    rvsvgcore::PlobOptions options;
    options.tolerance = m_settings ? m_settings->precision() : 0.1f;
    options.maxDepth = 8;
    options.units = "mm";
    return options;
}

bool RenderedExport::fail(const QString &reason)
{
    m_lastError = tr("Could not save %1 — %2").arg(m_formatName, reason);
    return false;
}

bool RenderedExport::writeText(const QString &path, const std::string &text, const char *label)
{
    QString error;
    if (rv::base::writeFileReplacing(
            path, [&] { return QByteArray::fromStdString(text); }, &error))
        return true;
    // The error of the file layer is kept as the message here, so callers return this result as it
    // is and don't pass it through fail.
    qCWarning(rvsvgcore::logSvg).noquote() << label << "cannot open" << path << "for writing" << error;
    m_lastError = error;
    return false;
}

bool RenderedExport::write(const QString &path, const QString &format)
{
    m_lastError.clear();
    m_formatName = format == QLatin1String("plob") ? QStringLiteral("Plob") : format.toUpper();
    const QUrl url(path, QUrl::TolerantMode);
    const QString filePath = url.isLocalFile() ? url.toLocalFile() : path;
    if (!m_settings) {
        qCWarning(rvsvgcore::logSvg) << "writeRenderedTo: m_settings_ptr is null";
        return fail(tr("the settings are not loaded"));
    }
    const double width = m_settings->paperX();
    const double height = m_settings->paperY();
    if (width <= 0 || height <= 0) {
        qCWarning(rvsvgcore::logSvg) << "writeRenderedTo: paper dimensions zero/negative,"
                                     << " refusing to emit degenerate output.";
        return fail(tr("the paper has no size"));
    }
    // This has to come before either writer runs, since they take the text and the drawing as the
    // last rendering left them. A page without text skips the step.
    if (m_context.hasText() && !m_ties.refreshText()) {
        qCWarning(rvsvgcore::logSvg) << "writeRenderedTo: refusing to write"
                                     << "unresolved text content";
        return fail(tr("the page's text could not be laid out"));
    }

    const int turns = m_settings->svgRotation();
    const double scale = m_settings->svgScale();
    const double offsetX = m_settings->svgXoffset();
    const double offsetY = m_settings->svgYoffset();
    // The flag lets the writers leave out work an unplaced page doesn't need: the copied drawing
    // (unless the sheet is turned), the wrapping group and the view box correction.
    const bool identity = rvsvgcore::isIdentityPlacement(turns, scale, offsetX, offsetY);
    const rv::base::Affine placement = identity
        ? rv::base::Affine {}
        : rvsvgcore::quarterTurnMatrix(turns, scale, offsetX, offsetY, width, height);

    if (format == QLatin1String("plob"))
        return writePlob(filePath, placement, identity, width, height);
    if (format == QLatin1String("svg"))
        return writeSvg(filePath, placement, identity);
    qCWarning(rvsvgcore::logSvg) << "writeRenderedTo: unknown format" << format;
    return fail(tr("the format %1 is not known").arg(format));
}

bool RenderedExport::writePlob(
    const QString &path, const rv::base::Affine &placement, bool identity, double width, double height)
{
    rvsvgcore::NSVGimage *const image = m_live.image().get();
    if (!image) {
        qCWarning(rvsvgcore::logSvg) << "writeRenderedTo plob: m_image is null";
        return fail(tr("no drawing is loaded"));
    }
    const bool rotate
        = m_settings->plobAutoRotate() && static_cast<float>(height) > static_cast<float>(width);
    rvsvgcore::NSVGimage *copy = nullptr;
    bool copyNeeded = false;
    if (rotate) {
        const rv::base::Affine &m = placement;
        // Follows the placement with a quarter turn that sends a page point (x, y) to (y, width -
        // x), and the paper's sides are swapped to match. On 210 by 297 paper, (0, 0) lands at (0,
        // 210) and (210, 297) at (297, 0), so the page fills a 297 by 210 sheet without negative
        // coordinates.
        const rv::base::Affine turned {m.b, -m.a, m.d, -m.c, m.f, width - m.e};
        copy = rvsvgcore::nsvgTransformedCopy(image, turned, height, width);
        copyNeeded = true;
    } else if (!identity) {
        copy = rvsvgcore::nsvgTransformedCopy(image, placement, width, height);
        copyNeeded = true;
    }
    // A null copy has two meanings: none was needed, or making it failed. The flag tells them
    // apart, because carrying on after a failure would write the drawing without its placement.
    if (copyNeeded && !copy) {
        qCWarning(rvsvgcore::logSvg) << "writeRenderedTo plob: clone allocation failed";
        return fail(tr("there is not enough memory to place the drawing"));
    }

    std::string text;
    bool written = false;
    try {
        if (copy) {
            text = rvsvgcore::generatePlob(*copy, options(), header());
        } else {
            // The page image stands in for the copy at the paper's size while it is written.
            struct SizeRestore
            {
                // The destructor puts the size back on a throw as well, before the handler below
                // runs; this is the live page's own image, which would otherwise keep the paper's
                // size.
                rvsvgcore::NSVGimage *image;
                float width;
                float height;
                ~SizeRestore()
                {
                    image->width = width;
                    image->height = height;
                }
            } restore {image, image->width, image->height};
            image->width = static_cast<float>(width);
            image->height = static_cast<float>(height);
            text = rvsvgcore::generatePlob(*image, options(), header());
        }
        written = true;
    } catch (const std::exception &error) {
        qCWarning(rvsvgcore::logSvg) << (copy ? "writeRenderedTo plob: generatePlob threw:"
                                              : "writeRenderedTo plob (identity): generatePlob threw:")
                                     << error.what();
    }
    rvsvgcore::nsvgDeleteIfAny(copy);
    if (!written)
        return fail(tr("the drawing could not be turned into plot data"));
    return writeText(path, text, "writeRenderedTo plob:");
}

bool RenderedExport::writeSvg(const QString &path, rv::base::Affine m, bool identity)
{
    std::string source = m_ties.svgText();
    if (source.empty()) {
        qCWarning(rvsvgcore::logSvg) << "writeRenderedTo svg: cannot read source"
                                     << m_live.loadedFileString();
        return fail(tr("the drawing's file could not be read again"));
    }
    if (m_ties.rootSizeInPoints())
        source = rvsvgcore::markRootSizeAsPoints(source);

    const rvsvgcore::RootTagScan scan = rvsvgcore::scanProlog(source);
    // Without a root element there is nothing to hold a placement. Unplaced source can be passed
    // through, but with a placement the write is refused because the drawing would land in the
    // wrong spot.
    if (scan.content.empty()) {
        if (!identity) {
            qCWarning(rvsvgcore::logSvg) << "writeRenderedTo svg: no <svg> wrapper found"
                                         << " and non-identity transform requested;"
                                         << " refusing to emit silently-wrong geometry.";
            return fail(tr("the drawing has no <svg> element to carry its placement"));
        }
        return writeText(path, source, "writeRenderedTo svg:");
    }

    // The group goes inside the root, where the view box mapping acts on it as well, so the matrix
    // is first rewritten for those coordinates.
    if (!identity)
        compensateViewBox(QString::fromStdString(scan.attributes), m);

    std::ostringstream number;
    // The classic locale keeps the point as decimal separator whatever the program's locale is,
    // and 17 significant digits let a double be read back exactly.
    number.imbue(std::locale::classic());
    number << std::setprecision(17);
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n";
    const std::string doctype = internalSubsetDoctype(source);
    if (!doctype.empty())
        out += doctype + "\n";
    out += rvsvgcore::ensureSvgNamespace(scan.attributes) + "\n";
    if (!identity) {
        out += "  <g transform=\"matrix(";
        const double values[] = {m.a, m.b, m.c, m.d, m.e, m.f};
        for (int i = 0; i < 6; ++i)
            out += (i ? " " : "") + formatSvgNumber(number, values[i]);
        out += ")\">\n";
    }
    out += scan.content + "\n";
    if (!identity)
        out += "  </g>\n";
    out += "</svg>\n";
    return writeText(path, out, "writeRenderedTo svg:");
}

// Each early return leaves the matrix as it is: no view box, fewer than four numbers, a side that
// isn't positive, a root size that doesn't parse, or a mapping without effect.
void RenderedExport::compensateViewBox(const QString &rootAttributes, rv::base::Affine &m)
{
    const std::string viewBox = svgAttributeValue(rootAttributes, QStringLiteral("viewBox")).toStdString();
    if (viewBox.empty())
        return;
    double box[4] = {};
    std::size_t at = 0;
    for (double &value : box) {
        while (at < viewBox.size() && (isBlank(viewBox[at]) || viewBox[at] == ','))
            ++at;
        const rv::base::NumberPrefix number
            = rv::base::parseNumberPrefix(std::string_view(viewBox).substr(at));
        if (number.consumed == 0)
            return;
        value = number.value;
        at += number.consumed;
    }
    if (box[2] <= 0 || box[3] <= 0)
        return;
    double viewportWidth = 0;
    double viewportHeight = 0;
    if (!parseSvgLengthPx(svgAttributeValue(rootAttributes, QStringLiteral("width")), viewportWidth)
        || !parseSvgLengthPx(svgAttributeValue(rootAttributes, QStringLiteral("height")), viewportHeight)
        || viewportWidth <= 0 || viewportHeight <= 0)
        return;
    QString align = svgAttributeValue(rootAttributes, QStringLiteral("preserveAspectRatio"));
    if (align.isEmpty())
        align = QStringLiteral("none");
    const std::string alignText = align.toStdString();
    // The view box is mapped onto the root's size in millimetres: a width of 96 px enters as 25.4.
    const rvsvgcore::ViewBoxTransform v = rvsvgcore::viewBoxTransform(alignText, box[0], box[1], box[2],
        box[3], viewportWidth * kMillimetresPerUserUnit, viewportHeight * kMillimetresPerUserUnit);
    const double sx = v.scaleX, sy = v.scaleY, tx = v.translateX, ty = v.translateY;
    if (sx == 0 || sy == 0)
        return;
    if (std::abs(sx - 1) < 1e-9 && std::abs(sy - 1) < 1e-9 && std::abs(tx) < 1e-9 && std::abs(ty) < 1e-9)
        return;
    // With V as the view box mapping and p as the placement, drawing through m and then V must
    // equal V and then p, so m is p with V applied before it and V's inverse after it; a and d
    // come out unchanged. The copy is needed because b and c are overwritten before e and f use
    // the old values. With sx = sy = 2, no offset and a shift p.e = 10, m.e is 5, which V scales
    // back to 10.
    const rv::base::Affine p = m;
    m.b = p.b * sx / sy;
    m.c = p.c * sy / sx;
    m.e = (p.e + p.a * tx + p.c * ty - tx) / sx;
    m.f = (p.f + p.b * tx + p.d * ty - ty) / sy;
}

}  // namespace rv::document

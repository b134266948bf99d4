#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QString>

#include <functional>
#include <string>

#include "gcodecore/gcode/PlobWriter.h"

namespace rv::settings {
class JSettings;
}  // namespace rv::settings

namespace rv::gcode {
class GCodeGenerator;
}  // namespace rv::gcode
namespace rv::base {
struct Affine;
}  // namespace rv::base

namespace rv::document {

class DocumentContext;
class DocumentPages;
class LiveDocument;
struct PageSnapshot;

// The active page written as it will be drawn, with the settings' paper and
// placement: an SVG of its text carrying the placement, or a plot-object file
// of its drawing for the pen plotters that read those. GUI thread only.
class RenderedExport
{
    Q_DECLARE_TR_FUNCTIONS(svgConverter)

public:
    // What an export asks of the document controller that holds it.
    struct Ties
    {
        // Renders the page's text again into the last engine output; false
        // when that was refused.
        std::function<bool()> refreshText;
        // The last engine output, else the page's source read again; empty when neither exists.
        std::function<std::string()> svgText;
        // The root's size was written in points (a 72 DPI document rescaled).
        std::function<bool()> rootSizeInPoints;
    };
    // A page with text is rendered again before anything is written; the
    // plot data of a merge batch page carry its row and seed.
    RenderedExport(const rv::gcode::GCodeGenerator &generator, const DocumentPages &pages,
        const DocumentContext &context, const LiveDocument &live, Ties ties);

    void setSettings(const rv::settings::JSettings *settings) { m_settings = settings; }

    // Writes the page to path (a path or a "file:" URL) as "svg" or "plob";
    // false, with nothing written, for another format, paper without area,
    // text that could not be rendered or a file that can't be replaced.
    bool write(const QString &path, const QString &format);
    // Why the last write failed, a sentence for the user naming the format or
    // the file; empty after a success.
    const QString &lastError() const { return m_lastError; }
    // The plot-data element of a plot-object file.
    rvsvgcore::PlotData header() const;
    rvsvgcore::PlobOptions options() const;

private:
    bool writePlob(
        const QString &path, const rv::base::Affine &placement, bool identity, double width, double height);
    bool writeSvg(const QString &path, rv::base::Affine placement, bool identity);
    // The placement of a root whose view box maps onto its size with a scale
    // or an offset, applied inside that mapping.
    static void compensateViewBox(const QString &rootAttributes, rv::base::Affine &placement);
    // Keeps "Could not save <format> — <reason>" for the user and returns false.
    bool fail(const QString &reason);
    bool writeText(const QString &path, const std::string &text, const char *label);

    const rv::gcode::GCodeGenerator &m_generator;
    const DocumentPages &m_pages;
    const DocumentContext &m_context;
    const LiveDocument &m_live;
    const Ties m_ties;
    const rv::settings::JSettings *m_settings = nullptr;
    QString m_formatName;
    QString m_lastError;
};

// The value of one attribute in the text of a start tag; empty when absent.
// The name counts only at the start or after white space.
QString svgAttributeValue(const QString &tag, const QString &name);
// An SVG length in user units at 96 per inch: a bare number or px, mm, cm,
// in, pt, pc; anything else (a percentage, trailing blanks) fails.
bool parseSvgLengthPx(const QString &text, double &out);

}  // namespace rv::document

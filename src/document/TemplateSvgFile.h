#pragma once

#include <QString>

#include <string>

namespace rv::document {

// Writes a template's SVG text to a local path or a "file:" URL, replacing
// the file only once every byte is on disk. Any other URL is refused, so a
// web address is never taken for a relative path. On failure error (when
// given) says why, as a sentence.
bool writeTemplateSvgFile(const QString &pathOrUrl, const std::string &svg, QString *error = nullptr);

}  // namespace rv::document

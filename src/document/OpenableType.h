#pragma once

#include <QString>
#include <QStringList>

#include <string>

namespace rv::document {

// What kind of file a path names, by its suffix. The values are stable:
// QML and the document controller compare them as integers.
enum class OpenableType : int {
    Unknown = 0,
    Svg = 1,
    Text = 2,
    Rtf = 3,
    Html = 4,
    Csv = 5,
    Image = 6,
    Project = 7,
};

// Which files may be opened together: documents of one bucket open as one batch.
enum class OpenBucket : int { Svg = 0, TextDocument = 1, Image = 2, Csv = 3, Other = 4 };
// Broader than the bucket: SVG and text documents are both "document".
enum class OpenCategory : int { Csv = 0, Image = 1, Document = 2, Project = 3 };

OpenableType openableTypeForPath(const QString &path);
// The lower-case suffixes that classify as `type`, without the dot.
QStringList openableSuffixes(OpenableType type);
bool isTextDocumentType(OpenableType type);
// Reads the file's start to tell a text document from an SVG.
bool isTextDocumentFile(const QString &path);
OpenBucket openBucketOf(OpenableType type);
OpenCategory openCategoryOf(OpenableType type);

// Confirms an ".rtf" suffix by its header and finds the type of a file
// without a known suffix from its content; `bytes` may be the file's start.
OpenableType sniffTextDocumentType(const QString &path, const std::string &bytes);

// Strict UTF-8 check (no overlong forms, nothing above U+10FFFF); sets
// `error` to the user-facing message on failure.
bool validateUtf8(const std::string &bytes, std::string &error);

struct TextDocumentLoadResult
{
    bool ok = false;
    std::string text;
    std::string error;  // UTF-8
    OpenableType type = OpenableType::Unknown;
    bool isTextDocument = false;
};

// Reads a document to be opened as text: it must be UTF-8 and not a CSV file.
TextDocumentLoadResult loadTextDocumentFile(const QString &path);

}  // namespace rv::document

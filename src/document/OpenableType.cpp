/*
 * Classifies files by suffix and content and loads them as text. A path's suffix is looked up in
 * one table, and the resulting type indexes a second table that gives its bucket and category.
 * Content is consulted when the suffix is missing or unknown, and to confirm an .rtf suffix.
 * Loading reads the whole file, checks the encoding and only then settles the type, so bytes that
 * are not valid UTF-8 fail with the encoding message whatever the suffix is.
 */
#include "document/OpenableType.h"

#include <QFile>
#include <QLoggingCategory>
#include <QStringList>

#include <array>
#include <string_view>

namespace rv::document {

namespace {

Q_LOGGING_CATEGORY(logSvg, "rivvel.svg")

struct SuffixType
{
    std::string_view suffix;
    OpenableType type;
};

// Suffixes stand in lower case because the lookup lowers the path's suffix before comparing. A
// type may have several rows, and their order here is the order openableSuffixes returns: Image
// gives png, jpg, jpeg, bmp, gif.
constexpr std::array kSuffixTypes {
    SuffixType {"svg", OpenableType::Svg},
    SuffixType {"txt", OpenableType::Text},
    SuffixType {"rtf", OpenableType::Rtf},
    SuffixType {"html", OpenableType::Html},
    SuffixType {"htm", OpenableType::Html},
    SuffixType {"csv", OpenableType::Csv},
    SuffixType {"rvsp", OpenableType::Project},
    SuffixType {"png", OpenableType::Image},
    SuffixType {"jpg", OpenableType::Image},
    SuffixType {"jpeg", OpenableType::Image},
    SuffixType {"bmp", OpenableType::Image},
    SuffixType {"gif", OpenableType::Image},
};

struct TypeGrouping
{
    OpenBucket bucket;
    OpenCategory category;
};

// Indexed by OpenableType.
constexpr std::array kTypeGroupings {
    TypeGrouping {OpenBucket::Other, OpenCategory::Document},  // Unknown
    TypeGrouping {OpenBucket::Svg, OpenCategory::Document},
    TypeGrouping {OpenBucket::TextDocument, OpenCategory::Document},  // Text
    TypeGrouping {OpenBucket::TextDocument, OpenCategory::Document},  // Rtf
    TypeGrouping {OpenBucket::TextDocument, OpenCategory::Document},  // Html
    TypeGrouping {OpenBucket::Csv, OpenCategory::Csv},
    TypeGrouping {OpenBucket::Image, OpenCategory::Image},
    TypeGrouping {OpenBucket::Other, OpenCategory::Project},
};

// A value outside the table gets the Unknown row. The cast turns a negative value into a huge
// index, so one upper-bound test covers both ends: -1 and 8 both give Other and Document.
TypeGrouping groupingOf(OpenableType type)
{
    const auto index = static_cast<std::size_t>(type);
    return index < kTypeGroupings.size() ? kTypeGroupings[index] : kTypeGroupings.front();
}

constexpr std::string_view kRtfHeader = "{\\rtf";

bool contains(const std::string &bytes, std::string_view needle)
{
    return bytes.find(needle) != std::string::npos;
}

bool isContinuation(unsigned char byte)
{
    return byte >= 0x80 && byte <= 0xBF;
}

// Length of the valid sequence starting at `i`, or 0 when it is invalid or cut off.
std::size_t utf8SequenceLength(const std::string &bytes, std::size_t i)
{
    const auto lead = static_cast<unsigned char>(bytes[i]);
    if (lead < 0x80)
        return 1;
    std::size_t length = 0;
    unsigned char firstMin = 0x80;
    unsigned char firstMax = 0xBF;
    // C0 and C1 could only start overlong two-byte forms, so the range begins at C2. A stray
    // continuation byte (80 to BF) or a lead above F4 matches no branch and ends in the 0 below.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // After E0, a second byte under A0 would encode a value below U+0800, which fits in two
        // bytes.
        if (lead == 0xE0)
            firstMin = 0xA0;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        // Likewise, F0 with a second byte under 90 would stay below U+10000, which fits in three
        // bytes.
        if (lead == 0xF0)
            firstMin = 0x90;
        // F4 90 would already be U+110000, past the last code point.
        if (lead == 0xF4)
            firstMax = 0x8F;
    } else {
        return 0;
    }
    // Must come before the later bytes are read: E2 82 at the end of the text needs three bytes,
    // has two, and gives 0.
    if (i + length > bytes.size())
        return 0;
    const auto first = static_cast<unsigned char>(bytes[i + 1]);
    if (first < firstMin || first > firstMax)
        return 0;
    for (std::size_t k = 2; k < length; ++k) {
        if (!isContinuation(static_cast<unsigned char>(bytes[i + k])))
            return 0;
    }
    return length;
}

}  // namespace

QStringList openableSuffixes(OpenableType type)
{
    QStringList suffixes;
    for (const SuffixType &entry : kSuffixTypes) {
        if (entry.type == type)
            suffixes.append(QString::fromLatin1(entry.suffix.data(), qsizetype(entry.suffix.size())));
    }
    return suffixes;
}

OpenableType openableTypeForPath(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    // A dot before the last slash belongs to a folder: in "/a.b/file" the dot is at 2 and the
    // slash at 4. Without the test for a missing dot, a file named just "svg" would classify as
    // SVG, since mid(0) is the whole name.
    if (dot < 0 || dot < slash)
        return OpenableType::Unknown;
    const std::string suffix = path.mid(dot + 1).toLower().toStdString();
    for (const SuffixType &entry : kSuffixTypes) {
        if (entry.suffix == suffix)
            return entry.type;
    }
    return OpenableType::Unknown;
}

bool isTextDocumentType(OpenableType type)
{
    return type == OpenableType::Text || type == OpenableType::Rtf || type == OpenableType::Html;
}

OpenBucket openBucketOf(OpenableType type)
{
    return groupingOf(type).bucket;
}

OpenCategory openCategoryOf(OpenableType type)
{
    return groupingOf(type).category;
}

OpenableType sniffTextDocumentType(const QString &path, const std::string &bytes)
{
    const OpenableType byName = openableTypeForPath(path);
    if (byName == OpenableType::Rtf) {
        if (bytes.starts_with(kRtfHeader))
            return OpenableType::Rtf;
        qCWarning(logSvg) << "File has .rtf extension but missing RTF header";
        return OpenableType::Unknown;
    }
    // Any other known suffix is final: a .txt file that contains "<svg" stays Text.
    if (byName != OpenableType::Unknown)
        return byName;
    if (contains(bytes, "<svg") || contains(bytes, "<?xml"))
        return OpenableType::Svg;
    if (bytes.starts_with(kRtfHeader))
        return OpenableType::Rtf;
    for (std::string_view marker : {"<!doctype html", "<!DOCTYPE html", "<html", "<HTML"}) {
        if (contains(bytes, marker))
            return OpenableType::Html;
    }
    return OpenableType::Unknown;
}

bool isTextDocumentFile(const QString &path)
{
    // The start of the file is enough to tell the kinds apart.
    constexpr qint64 kSniffBytes = 4096;
    QFile file(path);
    QByteArray head;
    // When the file cannot be opened, head stays empty and the name alone decides: .txt still
    // gives true, .rtf gives false for want of its header.
    if (file.open(QIODevice::ReadOnly))
        head = file.read(kSniffBytes);
    return isTextDocumentType(sniffTextDocumentType(path, head.toStdString()));
}

bool validateUtf8(const std::string &bytes, std::string &error)
{
    // Steps by whole sequences, so i stands on a lead byte in valid text. Empty text passes, and
    // error is left untouched on success.
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t length = utf8SequenceLength(bytes, i);
        if (length == 0) {
            error = "Cannot open file: unsupported text encoding. Please save as UTF-8.";
            return false;
        }
        i += length;
    }
    return true;
}

TextDocumentLoadResult loadTextDocumentFile(const QString &path)
{
    TextDocumentLoadResult result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = "Cannot open file: " + path.toStdString();
        return result;
    }
    result.text = file.readAll().toStdString();
    file.close();
    if (!validateUtf8(result.text, result.error))
        return result;
    result.type = sniffTextDocumentType(path, result.text);
    if (result.type == OpenableType::Csv) {
        result.error
            = "CSV files cannot be opened as documents. Use the Text Panel to load CSV data for merge.";
        return result;
    }
    result.isTextDocument = isTextDocumentType(result.type);
    // Says that the text was read, is valid UTF-8 and is not CSV. An SVG or a file of Unknown type
    // gets here too, with isTextDocument false.
    result.ok = true;
    return result;
}

}  // namespace rv::document

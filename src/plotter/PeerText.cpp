/*
 * Makes bytes received from the plotter readable on one log line. Printable ASCII and valid
 * printable UTF-8 pass through, while everything else, line breaks included, becomes a hex escape.
 * The text overload converts to UTF-8 first, so both follow the same rules and limits.
 */
#include "plotter/PeerText.h"

namespace rv::plotter {

namespace {

void appendEscaped(QString &out, uchar byte)
{
    // Always two digits: byte 10 becomes \x0A.
    out += QStringLiteral("\\x") + QString::number(byte, 16).rightJustified(2, QLatin1Char('0')).toUpper();
}

// The length of the UTF-8 sequence that starts at `at`, 0 when none does.
qsizetype utf8SequenceLength(const QByteArray &bytes, qsizetype at)
{
    const uchar lead = uchar(bytes.at(at));
    // C0, C1 and anything above F4 never start a valid sequence.
    const qsizetype length = lead >= 0xC2 && lead <= 0xDF ? 2
        : lead >= 0xE0 && lead <= 0xEF                    ? 3
        : lead >= 0xF0 && lead <= 0xF4                    ? 4
                                                          : 0;
    if (length == 0 || at + length > bytes.size())
        return 0;
    for (qsizetype i = 1; i < length; ++i) {
        if ((uchar(bytes.at(at + i)) & 0xC0) != 0x80)
            return 0;
    }
    return length;
}

bool printable(char32_t codePoint)
{
    switch (QChar::category(codePoint)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Other_NotAssigned:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return false;
    default:
        return true;
    }
}

}  // namespace

QString peerTextForLog(const QByteArray &bytes, qsizetype maxBytes)
{
    QString out;
    qsizetype at = 0;
    // The limit counts input bytes and is tested only between characters, so a four-byte character
    // begun just before it runs up to three bytes over.
    while (at < bytes.size() && at < maxBytes) {
        const uchar byte = uchar(bytes.at(at));
        if (byte < 0x80) {
            if (byte >= 0x20 && byte < 0x7F)
                out += QLatin1Char(char(byte));
            else
                appendEscaped(out, byte);
            ++at;
            continue;
        }
        const qsizetype length = utf8SequenceLength(bytes, at);
        const QString decoded = length > 0 ? QString::fromUtf8(bytes.constData() + at, length) : QString();
        const QList<uint> codePoints = decoded.toUcs4();
        // U+FFFD marks sequences the decoder rejected, such as overlong forms; a genuine U+FFFD is
        // escaped too.
        if (codePoints.size() == 1 && codePoints.first() != 0xFFFD && printable(codePoints.first())) {
            out += decoded;
            at += length;
            continue;
        }
        // With length 0 a single byte is escaped, so the loop always advances and decoding resumes
        // at the next byte.
        for (qsizetype i = 0; i < std::max<qsizetype>(length, 1); ++i)
            appendEscaped(out, uchar(bytes.at(at + i)));
        at += std::max<qsizetype>(length, 1);
    }
    if (at < bytes.size())
        out += QStringLiteral("\u2026 (%1 more bytes)").arg(bytes.size() - at);
    return out;
}

QString peerTextForLog(const QString &text, qsizetype maxBytes)
{
    return peerTextForLog(text.toUtf8(), maxBytes);
}

}  // namespace rv::plotter

#include "RunMarkers.h"

#include <algorithm>
#include <cstring>

namespace text_engine {

namespace {

constexpr char kNewlineMarker[] = "\xF0\x9F\x90\x8D";

std::uint64_t sequenceLength(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    if ((lead & 0xE0) == 0xC0)
        return 2;
    if ((lead & 0xF0) == 0xE0)
        return 3;
    if ((lead & 0xF8) == 0xF0)
        return 4;
    return 1;
}

bool startsWith(const std::string &text, std::size_t at, const char *marker, std::size_t length)
{
    return text.size() - at >= length && std::memcmp(text.data() + at, marker, length) == 0;
}

}  // namespace

void forEachRunPiece(const std::string &text, const std::function<void(const RunPiece &)> &callback)
{
    if (!callback)
        throw std::bad_function_call();
    constexpr std::size_t kTokenLength = sizeof(kLiteralBackslashToken) - 1;
    constexpr std::size_t kMarkerLength = sizeof(kNewlineMarker) - 1;
    RunPiece piece;
    std::size_t i = 0;
    while (i < text.size()) {
        piece.offset = i;
        if (startsWith(text, i, kLiteralBackslashToken, kTokenLength)) {
            piece.kind = RunPieceKind::LiteralBackslash;
            piece.length = kTokenLength;
            piece.sourceChars = kTokenLength;
        } else if (startsWith(text, i, kNewlineMarker, kMarkerLength)) {
            piece.kind = RunPieceKind::Newline;
            piece.length = kMarkerLength;
            piece.sourceChars = 1;
        } else if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'r') {
            piece.kind = RunPieceKind::Newline;
            piece.length = 2;
            piece.sourceChars = 2;
        } else if (text[i] == '\r') {
            piece.kind = RunPieceKind::Newline;
            piece.length = 1;
            piece.sourceChars = 1;
        } else {
            piece.kind = RunPieceKind::Text;
            const std::uint64_t length = sequenceLength(static_cast<unsigned char>(text[i]));
            piece.length = std::min<std::uint64_t>(length, text.size() - i);
            piece.sourceChars = 1;
        }
        callback(piece);
        i += piece.length;
    }
}

std::string rewriteRunMarkers(const std::string &text)
{
    std::string out;
    out.reserve(text.size());
    forEachRunPiece(text, [&](const RunPiece &piece) {
        switch (piece.kind) {
        case RunPieceKind::Newline:
            out += '\r';
            break;
        case RunPieceKind::LiteralBackslash:
            out += kLiteralBackslashText;
            break;
        case RunPieceKind::Text:
            out.append(text, piece.offset, piece.length);
            break;
        }
    });
    return out;
}

}  // namespace text_engine

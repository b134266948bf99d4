/*
 * Answers card queries by turning the card's present content into fixed reply rules in the serial
 * simulator's script. Nothing is computed when a query arrives: each change to the card or to an
 * answer setting has to go through serve(), which rebuilds the rules. Finished XModem uploads take
 * the same path.
 */
#include "plottersim/CardController.h"

#include <QCryptographicHash>
#include <QRegularExpression>

#include "plottersim/SerialSim.h"

namespace rv::plottersim {

namespace {

// XMODEM fills up the last block of a file with this byte.
constexpr char kPadding = 0x1A;

}  // namespace

CardController::CardController(SerialSim &sim, XModemReceiver &receiver, QObject *parent)
    : QObject(parent)
    , m_sim(sim)
{
    connect(&receiver, &XModemReceiver::fileReceived, this, [this, &receiver](const QString &sdPath) {
        if (m_dropsUploads)
            return;
        QByteArray data = receiver.files().value(sdPath);
        while (data.endsWith(kPadding))
            data.chop(1);
        // Card paths are kept without the "/sd/" prefix: "/sd/a.gcode" is stored as "a.gcode".
        m_card.storeFile(sdPath.mid(4), data);
        serve();
    });
    serve();
}

void CardController::cardChanged()
{
    serve();
}

void CardController::setFrame(const SdCacheFrame &frame)
{
    m_frame = frame;
    serve();
}

void CardController::setSizeAnswer(Answer answer)
{
    m_sizeAnswer = answer;
    serve();
}

void CardController::setChecksumAnswer(Answer answer)
{
    m_checksumAnswer = answer;
    serve();
}

void CardController::setListingRefused(bool refused)
{
    m_listingRefused = refused;
    serve();
}

void CardController::serve()
{
    ReplyScript<SerialReply> &script = m_sim.script();
    // This empties the simulator's whole script, so a test's own rules must be added after the
    // last call that leads here.
    script.clear();
    const QByteArray &ending = m_sim.lineEnding();
    if (m_listingRefused) {
        script.when(QStringLiteral("^\\$SD/ListMenu$"), lines({"error:120"}, ending));
    } else {
        SdCacheFrame frame = m_frame;
        // Set whatever setFrame() was given; a listing can't report otherwise.
        frame.usbOk = true;
        script.when(QStringLiteral("^\\$SD/ListMenu$"),
            lines(m_card.sdCacheReply(frame).trimmed().split('\n'), ending));
    }
    // A query for a file that is not on the card.
    script.when(QStringLiteral("^\\$SD/(Size|Checksum)="), lines({"error:2"}, ending));

    const auto pathFor = [](Answer answer, const QByteArray &path) {
        return answer == Answer::OtherPath ? QByteArray("/sd/other.gcode") : path;
    };
    // The newest rule wins, so the rules for files on the card must come after the general
    // "error:2" rule, which would otherwise answer for them too.
    for (const QString &path : m_card.filePaths()) {
        const QByteArray sdPath = "/sd/" + path.toUtf8();
        // Unescaped, the dot in "a.gcode" would match any character.
        const QString escaped = QRegularExpression::escape(QString::fromUtf8(sdPath));
        const QByteArray data = m_card.fileData(path);

        qint64 size = data.size() + (m_sizeAnswer == Answer::WrongValue ? 1 : 0);
        const QByteArray sizeLine = m_sizeAnswer == Answer::Malformed
            ? "[SIZE:" + sdPath + "]"
            : "[SIZE:" + pathFor(m_sizeAnswer, sdPath) + "|BYTES:" + QByteArray::number(size) + "]";
        // Silent still needs a rule with an empty reply: without one the query would fall through
        // to "error:2".
        script.when(QStringLiteral("^\\$SD/Size=%1$").arg(escaped),
            m_sizeAnswer == Answer::Silent ? SerialReply {} : lines({sizeLine, "ok"}, ending));

        // One byte more gives a different hash that is still 64 well-formed hex digits.
        const QByteArray hashed = m_checksumAnswer == Answer::WrongValue ? data + "x" : data;
        QByteArray hex = QCryptographicHash::hash(hashed, QCryptographicHash::Sha256).toHex();
        if (m_checksumAnswer == Answer::UpperCase)
            hex = hex.toUpper();
        const QByteArray sumLine = m_checksumAnswer == Answer::Malformed
            ? "[CHECKSUM:" + sdPath + "]"
            : "[CHECKSUM:" + pathFor(m_checksumAnswer, sdPath) + "|SHA256:" + hex + "]";
        script.when(QStringLiteral("^\\$SD/Checksum=%1$").arg(escaped),
            m_checksumAnswer == Answer::Silent ? SerialReply {} : lines({sumLine, "ok"}, ending));
    }
}

}  // namespace rv::plottersim

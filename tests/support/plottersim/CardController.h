#pragma once

#include <QObject>
#include <QString>

#include "plottersim/SimCard.h"
#include "plottersim/XModemReceiver.h"

namespace rv::plottersim {

// The controller's card over the serial line, kept in step: "$SD/ListMenu"
// lists the card as it is now, uploads by XModem land in it (without the
// XModem padding), and the size and checksum queries answer from it:
//   "$SD/Size=p"     -> "[SIZE:p|BYTES:n]", "ok"
//   "$SD/Checksum=p" -> "[CHECKSUM:p|SHA256:hex]", "ok"
// Answers can be made wrong the ways a controller gets them wrong.
class CardController : public QObject
{
    Q_OBJECT

public:
    enum class Answer {
        Correct,
        OtherPath,  // names another card path
        Malformed,  // the answer line without its value
        WrongValue,  // the size one more, the hash of other bytes
        UpperCase,  // the hash in capitals (sizes are unchanged)
        Silent,  // no answer at all
    };

    CardController(SerialSim &sim, XModemReceiver &receiver, QObject *parent = nullptr);

    SimCard &card() { return m_card; }
    // Call after changing card() directly.
    void cardChanged();
    void setFrame(const SdCacheFrame &frame);
    void setSizeAnswer(Answer answer);
    void setChecksumAnswer(Answer answer);
    // "$SD/ListMenu" is answered "error:120" (the card is busy with a job) while set.
    void setListingRefused(bool refused);
    // Uploads are taken and acknowledged but never land on the card.
    void setDropsUploads(bool drops) { m_dropsUploads = drops; }

private:
    void serve();

    SerialSim &m_sim;
    SimCard m_card;
    SdCacheFrame m_frame;
    Answer m_sizeAnswer = Answer::Correct;
    Answer m_checksumAnswer = Answer::Correct;
    bool m_listingRefused = false;
    bool m_dropsUploads = false;
};

}  // namespace rv::plottersim

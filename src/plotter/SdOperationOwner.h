#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

namespace rv::plotter {

// What holds the plotter's card.
enum class SdOpKind : int { Upload = 0, Delete = 1, SdCleanup = 2, PlotStart = 3 };

class SdOperationOwner;

// Proof of holding the card: releasing or destroying it frees the card. Move
// only; a token whose owner is gone is empty.
class SdOpToken
{
public:
    SdOpToken() = default;
    SdOpToken(const SdOpToken &) = delete;
    SdOpToken &operator=(const SdOpToken &) = delete;
    SdOpToken(SdOpToken &&other) noexcept;
    SdOpToken &operator=(SdOpToken &&other) noexcept;
    ~SdOpToken();

    bool isLive() const { return !m_owner.isNull(); }
    explicit operator bool() const { return isLive(); }
    void release();

private:
    friend class SdOperationOwner;
    explicit SdOpToken(SdOperationOwner *owner);

    QPointer<SdOperationOwner> m_owner;
};

// The one busy state of the plotter's card: an upload, a delete, a clean-up
// or a plot start runs at a time.
class SdOperationOwner : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    explicit SdOperationOwner(QObject *parent = nullptr);

    // A live token when the card is free; else an empty one and, in whyNot,
    // the text that names what holds it.
    SdOpToken tryAcquire(SdOpKind kind, QString *whyNot = nullptr);
    bool busy() const { return m_busy; }
    int kind() const { return m_kind; }

Q_SIGNALS:
    void busyChanged();

private:
    friend class SdOpToken;
    void releaseFromToken();

    bool m_busy = false;
    int m_kind = 0;
};

}  // namespace rv::plotter

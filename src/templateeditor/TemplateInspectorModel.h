#pragma once

// The inspector's view of one edit session: the selection's rectangle and
// the page size as millimetre properties that the panel's size fields bind
// to. Every read asks the session; every write goes to the session's
// selection-wide command, so all selected items change in one undo step.

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QString>

namespace rv::templateeditor {

class TemplateEditSession;

class TemplateInspectorModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(TemplateEditSession *session READ session WRITE setSession NOTIFY sessionChanged)
    Q_PROPERTY(bool hasSelection READ hasSelection NOTIFY changed)
    Q_PROPERTY(QString selectionKind READ selectionKind NOTIFY changed)
    Q_PROPERTY(double xMm READ xMm WRITE setXMm NOTIFY changed)
    Q_PROPERTY(double yMm READ yMm WRITE setYMm NOTIFY changed)
    Q_PROPERTY(double wMm READ wMm WRITE setWMm NOTIFY changed)
    Q_PROPERTY(double hMm READ hMm WRITE setHMm NOTIFY changed)
    Q_PROPERTY(double pageWidthMm READ pageWidthMm WRITE setPageWidthMm NOTIFY changed)
    Q_PROPERTY(double pageHeightMm READ pageHeightMm WRITE setPageHeightMm NOTIFY changed)
    Q_PROPERTY(bool pageEditable READ pageEditable NOTIFY changed)
    // Why the last typed position or size isn't the one shown: it was
    // limited to keep the item on the page. Empty otherwise; any other
    // change of the session or the selection clears it.
    Q_PROPERTY(QString limitNote READ limitNote NOTIFY limitNoteChanged)
    // The unit the fields show, for the lengths the note names.
    Q_PROPERTY(bool unitsInMM MEMBER m_unitsInMM)

public:
    explicit TemplateInspectorModel(QObject *parent = nullptr);
    ~TemplateInspectorModel() override;

    TemplateEditSession *session() const { return m_session; }
    void setSession(TemplateEditSession *session);

    bool hasSelection() const;
    QString selectionKind() const;
    // The first selected item's rectangle as stored; 0 without a selection.
    double xMm() const { return firstRect().x(); }
    double yMm() const { return firstRect().y(); }
    double wMm() const { return firstRect().width(); }
    double hMm() const { return firstRect().height(); }
    void setXMm(double value);
    void setYMm(double value);
    void setWMm(double value);
    void setHMm(double value);
    double pageWidthMm() const;
    double pageHeightMm() const;
    void setPageWidthMm(double value);
    void setPageHeightMm(double value);
    bool pageEditable() const;
    QString limitNote() const { return m_limitNote; }

    // Whether the selected items disagree on one of "xMm", "yMm", "wMm" and
    // "hMm" by more than the editor's 0.001 mm; true without a selection,
    // false for every other name.
    Q_INVOKABLE bool isFieldVarious(const QString &propertyName) const;

signals:
    void sessionChanged();
    void changed();
    void limitNoteChanged();

private:
    QRectF firstRect() const;
    // Runs the selection-wide setter, then shows the session's value again
    // even when it refused the new one, with the note when it was limited.
    void writeSelected(bool (TemplateEditSession::*setter)(double), const QString &field, double value);
    void setLimitNote(const QString &note);
    // "box", "object" or "items", for the note.
    QString itemWord() const;
    // Why the one selected item's field holds another value than typed.
    QString limitReason(const QString &field, double typed) const;
    QString length(double mm) const;
    void disconnectSession();

    QPointer<TemplateEditSession> m_session;
    QList<QMetaObject::Connection> m_connections;
    QString m_limitNote;
    bool m_unitsInMM = true;
};

}  // namespace rv::templateeditor

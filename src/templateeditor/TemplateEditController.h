#pragma once

// The one way into the template editor: opens an edit session on a document,
// says why it can't, and passes every document-side change that an open
// session must react to (fonts, CSV preview, render settings, paper, the
// toolset's pens) on to it, each kind at most once per event-loop turn.

#include "templateeditor/TemplateEditSession.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

namespace rv::tools {
class RvToolLibrary;
}  // namespace rv::tools

namespace rv::document {
class svgConverter;
}  // namespace rv::document

namespace rv::templateeditor {

class TemplateEditHost;

class TemplateEditController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(TemplateEditSession *session READ session NOTIFY sessionChanged)
    Q_PROPERTY(bool sessionOpen READ sessionOpen NOTIFY sessionChanged)
    Q_PROPERTY(QString lastError READ lastError NOTIFY lastErrorChanged)

public:
    // How often each kind of change reached an open session.
    struct Deliveries
    {
        int renderContext = 0;
        int paper = 0;
        int toolset = 0;
    };

    // Without a converter there is no host and nothing is forwarded.
    explicit TemplateEditController(document::svgConverter *converter, QObject *parent = nullptr);
    ~TemplateEditController() override;

    // Null once the session has closed, even before it is deleted.
    TemplateEditSession *session() const;
    bool sessionOpen() const { return session() != nullptr; }
    QString lastError() const { return m_lastError; }

    // The session on that document, or null with the reason in lastError.
    Q_INVOKABLE TemplateEditSession *begin(int fileIndex);
    Q_INVOKABLE bool canBegin(int fileIndex) const;
    // Reads the whole document: for one-off questions, never for bindings.
    Q_INVOKABLE QString unavailableReason(int fileIndex) const;
    // The refusals that read no document; bindings use this one.
    Q_INVOKABLE QString quickUnavailableReason() const;

    // An open session hears of the new library at once.
    void setToolLibrary(rv::tools::RvToolLibrary *library);
    // Emits lastErrorChanged only when the text changes.
    void setLastError(const QString &text);

    // Whether this build offers the editor; replaceable so that one test
    // build can check both answers.
    bool editorAvailable() const { return m_editorAvailable; }
    void setEditorAvailable(bool available) { m_editorAvailable = available; }

    // The host every session is given; null without a converter.
    TemplateEditHost *host() const;
    Deliveries deliveries() const;

signals:
    void sessionChanged();
    void lastErrorChanged();

private:
    struct State;

    QString refusalBeforeImport() const;
    void connectConverter();
    void refreshToolConnections();
    void queueRenderContext();
    void deliverRenderContext();
    void queuePaper();
    void deliverCsvColumns();
    void queueToolset();
    // Runs deliver on the next event-loop turn unless a run is waiting already.
    void postOnce(bool &pending, const std::function<void()> &deliver);

    document::svgConverter *m_converter;
    QPointer<rv::tools::RvToolLibrary> m_toolLibrary;
    QPointer<TemplateEditSession> m_session;
    QString m_lastError;
    bool m_editorAvailable;
    std::unique_ptr<State> m_state;
};

}  // namespace rv::templateeditor

// Apply and template save of TemplateEditSession: the operations that face
// the document side.

#include "templateeditor/TemplateEditSession.h"

#include "document/TemplateSvgFile.h"
#include "template/TemplateSvgWriter.h"
#include "templateeditor/TemplateEditHost.h"

namespace rv::templateeditor {

namespace {

// The failure message with an empty reason, used to recognise an earlier save error whatever its
// reason was.
QString saveFailurePrefix()
{
    return TemplateEditSession::tr("The template couldn't be saved: %1").arg(QString());
}

}  // namespace

void TemplateEditSession::setLastError(const QString &text)
{
    if (text == m_lastError)
        return;
    m_lastError = text;
    emit lastErrorChanged();
}

bool TemplateEditSession::apply()
{
    if (!m_isOpen)
        return false;
    // Both calls come before the checks and the hand-over, so a drag or typing in progress is
    // already in the model; they stay ended even if the apply is then refused.
    endGestureIfOpen();
    finishTextEdit();
    if (m_host.isFlowDocument()) {
        setLastError(tr("The Template Editor works on single-page templates, so it isn't available for "
                        "flowed documents."));
        return false;
    }
    // The slot must still hold the same document, with the generation and applied revision this
    // session last recorded.
    if (m_host.targetDocId(m_fileIndex) != m_docId || m_host.documentGeneration() != m_documentGeneration
        || m_host.appliedTemplateRevision(m_docId) != m_appliedRevision) {
        setLastError(tr("This document was replaced or changed while the Template Editor was open, so "
                        "these changes can't be applied to it."));
        return false;
    }

    m_applying = true;
    QString error;
    const bool ok = m_host.applyTemplate(m_fileIndex, renderModel(), &error);
    if (ok) {
        m_baseline = m_model;
        // Both marks are read again because the apply may move them: if the generation went from 4
        // to 5, keeping 4 would refuse the next apply from this session.
        m_appliedRevision = m_host.appliedTemplateRevision(m_docId);
        m_documentGeneration = m_host.documentGeneration();
        m_undoStack.setClean();
        if (m_hasUnappliedChanges) {
            m_hasUnappliedChanges = false;
            emit hasUnappliedChangesChanged();
        }
        setLastError(QString());
        emit applied();
    } else {
        setLastError(error.isEmpty() ? tr("The template could not be applied.") : error);
    }
    m_applying = false;
    // The flag is cleared before the call, so one deferred refresh runs once, after m_applying is
    // down.
    if (std::exchange(m_contextRefreshDeferred, false))
        onHostRenderContextChanged();
    return ok;
}

bool TemplateEditSession::saveTemplateSnapshot(const QString &pathOrUrl)
{
    flushPendingEdit();
    tmpl::TemplateModel snapshot = m_model;
    // The background is held apart from m_model, so the copy needs it put back.
    snapshot.background = m_background;
    if (!m_editingBoxId.isEmpty()) {
        const std::string id = m_editingBoxId.toStdString();
        for (tmpl::TextBox &box : snapshot.boxes) {
            // Typing goes into the copy only, leaving the model and undo stack alone;
            // m_liveParagraphs stands in once the edit document is gone.
            if (box.id == id)
                box.paragraphs = m_editDocument ? documentParagraphs() : m_liveParagraphs;
        }
    }
    QString why;
    if (!document::writeTemplateSvgFile(pathOrUrl, tmpl::templateModelToSvg(snapshot), &why)) {
        setLastError(tr("The template couldn't be saved: %1").arg(why));
        return false;
    }
    // A successful save clears only a save error; a refused apply stays reported.
    if (m_lastError.startsWith(saveFailurePrefix()))
        setLastError(QString());
    return true;
}

QString TemplateEditSession::templateSvgFileName() const
{
    return m_host.templateSvgFileName(m_fileIndex);
}

}  // namespace rv::templateeditor

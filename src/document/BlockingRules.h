#pragma once

#include <QCoreApplication>
#include <QString>

#include "document/DocumentKinds.h"

namespace rv::settings {
class JSettings;
}  // namespace rv::settings

namespace rv::document {

class FlowMatrix;
class FontSelection;
class GenerationGuard;
class MergeRows;

// What blocks generation and export, said in one sentence: the first rule
// that matches wins. Computed on every read. GUI thread only.
class BlockingRules
{
    // The texts keep the controller's translation context.
    Q_DECLARE_TR_FUNCTIONS(svgConverter)

public:
    struct Block
    {
        DocumentKinds::BlockingKind kind = DocumentKinds::None;
        QString message;
    };

    // The guard holds the latched merge or preparation failure; the matrix
    // knows whether a flowed document stopped at the page cap before its
    // text ended.
    BlockingRules(const FontSelection &fonts, const MergeRows &merge, const GenerationGuard &guard,
        const FlowMatrix &matrix, int flowPageCap);

    void setSettings(const rv::settings::JSettings *settings) { m_settings = settings; }

    Block current() const;
    // Empty while every font is available.
    QString fontMessage() const;
    QString mergeMessage() const;

private:
    const FontSelection &m_fonts;
    const MergeRows &m_merge;
    const GenerationGuard &m_guard;
    const FlowMatrix &m_matrix;
    const int m_flowPageCap;
    const rv::settings::JSettings *m_settings = nullptr;
};

}  // namespace rv::document

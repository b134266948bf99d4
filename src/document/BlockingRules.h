#pragma once

#include <QCoreApplication>
#include <QString>

#include <functional>

#include "document/DocumentKinds.h"

namespace rv::settings {
class JSettings;
}  // namespace rv::settings

namespace rv::document {

class FontSelection;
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

    // A merge or preparation failure the controller latched.
    struct LatchedError
    {
        bool stored = false;
        QString message;
        bool isSignature = false;
    };
    // What the rules ask of the document controller that holds them.
    struct Ties
    {
        // Some flowed document stopped at the page cap before its text ended.
        std::function<bool()> flowCutShort;
        std::function<LatchedError()> latchedError;
    };
    BlockingRules(const FontSelection &fonts, const MergeRows &merge, int flowPageCap, Ties ties);

    void setSettings(const rv::settings::JSettings *settings) { m_settings = settings; }

    Block current() const;
    // Empty while every font is available.
    QString fontMessage() const;
    QString mergeMessage() const;

private:
    const FontSelection &m_fonts;
    const MergeRows &m_merge;
    const int m_flowPageCap;
    const Ties m_ties;
    const rv::settings::JSettings *m_settings = nullptr;
};

}  // namespace rv::document

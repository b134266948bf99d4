#pragma once

// The working state of one template import; for the importer's own files only.

#include "template/TemplateSvgImport.h"
#include "template/TextStyle.h"

#include <pugixml.hpp>

#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace rv::tmpl {

// The background's id for a source id: ids in the keep set (given by an
// earlier import) stay; item-like ids get "-bg" so they can't clash with the
// items lifted out of the same document.
std::string backgroundIdRename(const std::string &id, const std::set<std::string> &keep);

}  // namespace rv::tmpl

namespace rv::tmpl::detail {

struct Vec2
{
    double x = 0.0;
    double y = 0.0;
};

struct TextCandidate
{
    pugi::xml_node element;
    TextBox box;
    bool hasOwnId = false;
    bool idNeedsPrefix = false;
    // The shape whose rectangle framed the text; empty when none.
    std::string frameShapeId;
};

struct ObjectCandidate
{
    pugi::xml_node group;
    SvgObject object;
    bool hasOwnId = false;
    bool idNeedsPrefix = false;
    bool needsSanitizing = false;
    // Plain objects only.
    pugi::xml_node nestedSvg;
    // Millimetres on the page.
    RectMm viewport;
    std::string preserveAspectRatio;
};

// Millimetres of a point of the text's user space: scale × p + offset.
struct TextMapping
{
    Vec2 scale;
    Vec2 offset;
};

class Importer
{
public:
    Importer(pugi::xml_document &document, const ImportOptions &options);
    void run(ImportResult &result);

private:
    // Object and text walks.
    void liftObject(const pugi::xml_node &node);
    std::optional<ObjectCandidate> liftTemplateObject(const pugi::xml_node &group) const;
    std::optional<ObjectCandidate> liftPlainObject(const pugi::xml_node &group) const;
    void collectTextBoxes(const pugi::xml_node &node);
    void indexIds();
    void collectHrefIds();
    bool isInsideBackground(const pugi::xml_node &node) const;
    bool isInsideAnyObject(const pugi::xml_node &node) const;
    void assignTextBoxIds(TemplateModel &scratch);
    void assignObjectIds(TemplateModel &scratch);
    void removeLiftedNodes(std::vector<std::string> &liftedIds);
    void applyPlacement(TemplateModel &model, double scale, int quarterTurns) const;
    static void dropInvalidItems(ImportResult &result);

    // Text lifting.
    std::optional<TextCandidate> liftText(const pugi::xml_node &text) const;
    void plainTextRect(const pugi::xml_node &text, const TextMapping &mapping, TextBox &box) const;

    // Style and paragraphs.
    ResolvedTextStyle resolveFontStyle(const ResolvedTextStyle &parent, const pugi::xml_node &element,
        const PropertyMap &properties, double defaultSize) const;
    std::vector<Paragraph> liftParagraphs(const pugi::xml_node &text, const ResolvedTextStyle &style,
        double mmPerUserUnit, double defaultSize) const;
    std::vector<Paragraph> plainParagraphs(const pugi::xml_node &text, const ResolvedTextStyle &style,
        double mmPerUserUnit, double defaultSize, bool framed) const;
    void splitLines(LineSplitter &splitter, const pugi::xml_node &node, const ResolvedTextStyle &style,
        std::optional<double> pendingLineHeight) const;

    // The background.
    void buildBackground(TemplateModel &model, std::vector<std::string> liftedIds) const;

    pugi::xml_document &m_document;
    pugi::xml_node m_root;
    const ImportOptions &m_options;
    Page m_page;
    Vec2 m_pageScale {25.4 / 96.0, 25.4 / 96.0};
    Vec2 m_pageOffset;
    bool m_isTemplate = false;
    bool m_hasStyleSheet = false;
    bool m_placementNotIdentity = false;
    pugi::xml_node m_backgroundGroup;
    std::unordered_map<std::string, pugi::xml_node> m_idIndex;
    std::set<std::string> m_hrefIds;
    std::vector<TextCandidate> m_texts;
    std::vector<ObjectCandidate> m_objects;
    std::vector<pugi::xml_node> m_droppedObjectNodes;
    int m_reassignedIdCount = 0;
};

}  // namespace rv::tmpl::detail

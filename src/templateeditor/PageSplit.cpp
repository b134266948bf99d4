#include "templateeditor/PageSplit.h"

#include "templateeditor/BoxRenderKeys.h"

#include "gcodecore/svg/XmlElementWalk.h"
#include "template/ItemIds.h"
#include "template/QuarterTurns.h"
#include "text/TextSvgWriter.h"

#include <pugixml.hpp>

#include <algorithm>
#include <map>

namespace rv::templateeditor {

namespace {

constexpr const char *kSvgNamespace = "http://www.w3.org/2000/svg";
constexpr std::string_view kBoundsSuffix = "-bounds";

bool isBackgroundGroup(const pugi::xml_node &element)
{
    return std::string_view(element.name()) == "g"
        && std::string_view(element.attribute("data-rv-background").value()) == "1";
}

bool isTextBoxElement(const pugi::xml_node &element)
{
    return std::string_view(element.name()) == "text"
        && tmpl::textBoxIdNumber(element.attribute("id").value()).has_value();
}

bool isObjectElement(const pugi::xml_node &element)
{
    return !element.attribute("data-rv-object").empty();
}

// A text box's flow rectangle: "<box id>-bounds".
bool isBoundsRect(const pugi::xml_node &element)
{
    const std::string_view id = element.attribute("id").value();
    return std::string_view(element.name()) == "rect" && id.size() > kBoundsSuffix.size()
        && id.substr(id.size() - kBoundsSuffix.size()) == kBoundsSuffix
        && tmpl::textBoxIdNumber(id.substr(0, id.size() - kBoundsSuffix.size())).has_value();
}

struct BoxElements
{
    std::map<std::string, pugi::xml_node> textBoxes;
    std::map<std::string, pugi::xml_node> objects;
};

// Neither the background nor a box is entered; the first element of an id stays.
BoxElements collectBoxElements(const pugi::xml_node &root)
{
    BoxElements found;
    rvsvgcore::forEachDescendantElementPruned(root, [&found](pugi::xml_node element) {
        if (isBackgroundGroup(element))
            return false;
        if (isTextBoxElement(element)) {
            found.textBoxes.emplace(element.attribute("id").value(), element);
            return false;
        }
        if (isObjectElement(element)) {
            found.objects.emplace(element.attribute("id").value(), element);
            return false;
        }
        return true;
    });
    return found;
}

// Leaves the page without its boxes: the background group stays untouched,
// text boxes, objects and their flow rectangles go, and so does every defs
// element they leave empty.
void stripBoxElements(const pugi::xml_node &root)
{
    std::vector<pugi::xml_node> removed;
    std::vector<pugi::xml_node> definitions;
    rvsvgcore::forEachDescendantElementPruned(root, [&](pugi::xml_node element) {
        if (isBackgroundGroup(element))
            return false;
        if (isTextBoxElement(element) || isObjectElement(element) || isBoundsRect(element)) {
            removed.push_back(element);
            return false;
        }
        if (std::string_view(element.name()) == "defs")
            definitions.push_back(element);
        return true;
    });
    for (pugi::xml_node &element : removed)
        element.parent().remove_child(element);
    // Inner ones first, so that an outer one emptied by them goes too.
    for (auto it = definitions.rbegin(); it != definitions.rend(); ++it) {
        if (!it->first_child())
            it->parent().remove_child(*it);
    }
}

pugi::xml_node makeBoxSvgRoot(
    pugi::xml_document &document, const pugi::xml_node &pageRoot, double w, double h)
{
    pugi::xml_node root = document.append_child("svg");
    root.append_attribute("xmlns").set_value(kSvgNamespace);
    for (const pugi::xml_attribute &attribute : pageRoot.attributes()) {
        if (std::string_view(attribute.name()).substr(0, 6) == "xmlns:")
            root.append_attribute(attribute.name()).set_value(attribute.value());
    }
    const std::string width = formatMm(w, 4);
    const std::string height = formatMm(h, 4);
    root.append_attribute("width").set_value((width + "mm").c_str());
    root.append_attribute("height").set_value((height + "mm").c_str());
    root.append_attribute("viewBox").set_value(("0 0 " + width + " " + height).c_str());
    return root;
}

// Carriage returns mark paragraph breaks and must survive a reader's
// end-of-line handling, so they are written as references.
struct BoxSvgWriter : pugi::xml_writer
{
    void write(const void *data, std::size_t size) override
    {
        const char *bytes = static_cast<const char *>(data);
        const char *end = bytes + size;
        for (;;) {
            const char *cr = std::find(bytes, end, '\r');
            text.append(bytes, cr);
            if (cr == end)
                return;
            text += "&#13;";
            bytes = cr + 1;
        }
    }
    std::string text;
};

// One line without a declaration; sizeHint saves regrowing a large document.
std::string serializeBoxSvg(const pugi::xml_document &document, std::size_t sizeHint = 0)
{
    BoxSvgWriter writer;
    writer.text.reserve(sizeHint);
    document.save(writer, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return std::move(writer.text);
}

BoxSvg finished(std::string id, int kind, const tmpl::RectMm &rect, const pugi::xml_document &document,
    std::size_t sizeHint = 0)
{
    BoxSvg box {std::move(id), kind, rect, serializeBoxSvg(document, sizeHint), {}};
    box.digest = fnv64Hex(box.svg);
    return box;
}

BoxSvg backgroundSvg(const pugi::xml_node &pageRoot, const tmpl::Page &page, std::size_t pageSize)
{
    pugi::xml_document document;
    stripBoxElements(document.append_copy(pageRoot));
    return finished(std::string(kBackgroundBoxId), BoxSvg::Background,
        {0.0, 0.0, page.widthMm, page.heightMm}, document, pageSize);
}

BoxSvg textBoxSvg(const pugi::xml_node &pageRoot, const tmpl::TextBox &box, const pugi::xml_node &element)
{
    const int turns = box.quarterTurns & 3;
    const tmpl::RectMm frame = quarterTurnedRect(box.rect, turns);
    const int frameDecimals = turns != 0 ? 10 : 4;
    pugi::xml_document document;
    pugi::xml_node root = makeBoxSvgRoot(document, pageRoot, box.rect.w, box.rect.h);
    pugi::xml_node bounds = root.append_child("defs").append_child("rect");
    bounds.append_attribute("id").set_value((box.id + std::string(kBoundsSuffix)).c_str());
    bounds.append_attribute("x").set_value("0");
    bounds.append_attribute("y").set_value("0");
    bounds.append_attribute("width").set_value(formatMm(frame.w, frameDecimals).c_str());
    bounds.append_attribute("height").set_value(formatMm(frame.h, frameDecimals).c_str());
    pugi::xml_node text = root.append_copy(element);
    if (turns != 0) {
        const tmpl::PointMm pivot = tmpl::quarterTurnPivot(turns, box.rect.w, box.rect.h);
        pugi::xml_attribute transform = text.attribute("transform");
        if (!transform)
            transform = text.append_attribute("transform");
        transform.set_value(("rotate(" + std::to_string(turns * 90) + ", " + formatMm(pivot.x, 10) + ", "
            + formatMm(pivot.y, 10) + ")")
                                .c_str());
    }
    return finished(box.id, BoxSvg::TextBox, box.rect, document);
}

BoxSvg objectSvg(const pugi::xml_node &pageRoot, const tmpl::SvgObject &object, const pugi::xml_node &element)
{
    pugi::xml_document document;
    pugi::xml_node root = makeBoxSvgRoot(document, pageRoot, object.rect.w, object.rect.h);
    pugi::xml_node group = root.append_child("g");
    group.append_attribute("transform")
        .set_value(
            ("translate(" + formatMm(-object.rect.x, 4) + " " + formatMm(-object.rect.y, 4) + ")").c_str());
    group.append_copy(element);
    return finished(object.id, BoxSvg::Object, object.rect, document);
}

}  // namespace

std::string formatMm(double value, int decimals)
{
    return text::formatFixedTrimmed(value, decimals);
}

std::vector<BoxSvg> splitPageSvg(const std::string &pageSvg, const tmpl::TemplateModel &model)
{
    // Whitespace text stays: dropping it would glue words across tspans.
    pugi::xml_document page;
    if (!page.load_buffer(
            pageSvg.data(), pageSvg.size(), pugi::parse_default | pugi::parse_ws_pcdata, pugi::encoding_utf8))
        return {};
    const pugi::xml_node pageRoot = page.document_element();
    if (std::string_view(pageRoot.name()) != "svg")
        return {};

    const BoxElements elements = collectBoxElements(pageRoot);
    std::vector<BoxSvg> boxes;
    if (model.background)
        boxes.push_back(backgroundSvg(pageRoot, model.page, pageSvg.size()));
    for (const tmpl::TextBox &box : model.boxes) {
        if (const auto found = elements.textBoxes.find(box.id); found != elements.textBoxes.end())
            boxes.push_back(textBoxSvg(pageRoot, box, found->second));
    }
    for (const tmpl::SvgObject &object : model.objects) {
        if (const auto found = elements.objects.find(object.id); found != elements.objects.end())
            boxes.push_back(objectSvg(pageRoot, object, found->second));
    }
    return boxes;
}

}  // namespace rv::templateeditor

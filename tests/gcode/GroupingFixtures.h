/*
 * Supplies hand-made tools and drawings to tests, with no toolset files and no SVG parsing. The
 * fake library keeps its tools in a plain list and searches it by ID, while the drawing links
 * shapes into an image just as a parsed document holds them. Pointers handed out by either stay
 * valid only as long as the object, or the shared image, that owns them.
 */
#pragma once

#include "gcodecore/svg/SvgImage.h"
#include "tools/IRvToolLibrary.h"
#include "tools/RvTool.h"
#include "tools/RvToolAssignmentManager.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace rv::test {

// A tool library of a few named tools and an assignment manager; `onLookup`
// runs whenever a tool is looked up.
class FakeToolLibrary : public rv::tools::IRvToolLibrary
{
public:
    std::function<void()> onLookup;

    rv::tools::RvTool *addTool(const QString &name)
    {
        // The owner object deletes the tool as its child; the list only borrows the pointer.
        auto *tool = new rv::tools::RvTool(&m_owner);
        tool->setName(name);
        m_tools.push_back(tool);
        return tool;
    }
    rv::tools::RvToolAssignmentManager *toolAssignmentManager() override { return &m_manager; }
    rv::tools::RvTool *getToolByID(const QString &id) override
    {
        // Called before the search, so it also runs for an ID that matches no tool.
        if (onLookup)
            onLookup();
        for (rv::tools::RvTool *tool : m_tools) {
            if (tool->uniqueID() == id)
                return tool;
        }
        return nullptr;
    }
    rv::tools::RvPaletteWrapper *getSelectedPalette() const override { return nullptr; }

private:
    rv::tools::RvToolAssignmentManager m_manager;
    QObject m_owner;
    std::vector<rv::tools::RvTool *> m_tools;
};

// A parsed document built shape by shape: each shape one horizontal stroke.
class TestDrawing
{
public:
    TestDrawing()
        : image(new rvsvgcore::NSVGimage {}, rvsvgcore::nsvgDelete)
    { }

    // A stroke from (x0, y) to (x1, y) in document millimetres.
    rvsvgcore::NSVGshape *add(std::uint32_t rgb, std::int32_t layer = 0, std::int32_t group = 0,
        float y = 10.0f, float x0 = 10.0f, float x1 = 60.0f)
    {
        rvsvgcore::NSVGshape *shape = addWithoutPath(rgb, layer, group);
        rvsvgcore::NSVGpath *path = rvsvgcore::nsvgAllocPath(4);
        // Four points of a cubic curve, with the inner two at the thirds so that it is a straight
        // line: from 10 to 60 they lie at about 26.7 and 43.3.
        const float points[8] = {x0, y, x0 + (x1 - x0) / 3, y, x0 + 2 * (x1 - x0) / 3, y, x1, y};
        std::copy(points, points + 8, path->pts);
        shape->paths = shape->lastPath = path;
        return shape;
    }

    // Gives a shape with colour, layer and group but nothing to draw.
    rvsvgcore::NSVGshape *addWithoutPath(std::uint32_t rgb, std::int32_t layer = 0, std::int32_t group = 0)
    {
        rvsvgcore::NSVGshape *shape = rvsvgcore::nsvgAllocShape();
        shape->stroke.type = rvsvgcore::NSVG_PAINT_COLOR;
        // The top byte makes the stroke opaque; callers pass only the colour, such as 0xFF0000.
        shape->stroke.color = 0xFF000000u | rgb;
        shape->layerId = layer;
        shape->groupNumber = group;
        shape->visible = 1;
        if (m_last)
            m_last->next = shape;
        else
            image->shapes = shape;
        // Null for the first shape, which becomes the head of the image's list.
        shape->prev = m_last;
        m_last = shape;
        shapes.push_back(shape);
        return shape;
    }

    std::shared_ptr<rvsvgcore::NSVGimage> image;
    // Borrowed from the image, which frees the shapes.
    std::vector<rvsvgcore::NSVGshape *> shapes;  // in document order

private:
    rvsvgcore::NSVGshape *m_last = nullptr;
};

}  // namespace rv::test

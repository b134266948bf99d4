/*
 * Lets a test pass SVG text to `walk` and look at what the traverser reported, in call order.
 * Settings are changed before the walk, while `removedIds` and the hooked elements are read after
 * it. A further walk replaces all these records.
 */
#pragma once

// Walks a document with a recording block callback and element hook, over a
// font registry without fonts.

#include "ScratchFolder.h"
#include "text_engine/Document.h"
#include "text_engine/DocumentTraverser.h"
#include "text_engine/FontRegistry.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

struct RecordedBlock
{
    // The arguments of one block callback, copied so that they can be checked after the walk has
    // ended.
    text_engine::TextLayoutConfig config;
    text_engine::TextHandling handling = text_engine::PointText;
    text_engine::Element source;
    text_engine::Matrix own;
    double strokeScale = 0.0;
};

class TraversalFixture : public ::testing::Test
{
protected:
    // Wraps the body in an svg root with the namespaces the walk reads.
    static std::string svg(const std::string &body, const std::string &rootAttributes = {})
    {
        // Both strings go in as they are, so they must be well-formed; the blank before the
        // attributes is already there.
        return "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\""
               " xmlns:inkscape=\"http://www.inkscape.org/namespaces/inkscape\""
               " xmlns:sodipodi=\"http://sodipodi.sourceforge.net/DTD/sodipodi-0.dtd\" "
            + rootAttributes + ">" + body + "</svg>";
    }

    // The returned reference is to `blocks_`, which the next walk clears.
    const std::vector<RecordedBlock> &walk(const std::string &text)
    {
        document_ = text_engine::Document::parse(text);
        return walkDocument();
    }

    const std::vector<RecordedBlock> &walkDocument()
    {
        blocks_.clear();
        hooked_.clear();
        // A new traverser for each walk, so nothing is carried over from the one before.
        traverser_ = std::make_unique<text_engine::DocumentTraverser>(settings_, registry_);
        traverser_->element_hook = [this](text_engine::Element element) { hooked_.push_back(element); };
        traverser_->traverse(document_,
            [this](const text_engine::TextLayoutConfig &config, text_engine::TextHandling handling,
                text_engine::Element source, const text_engine::Matrix &own, double strokeScale) {
                blocks_.push_back({config, handling, source, own, strokeScale});
            });
        return blocks_;
    }

    std::vector<std::string> removedIds() const
    {
        // Needs a walk first, as there is no traverser before.
        std::vector<std::string> ids;
        for (const text_engine::Element &element : traverser_->removals)
            ids.push_back(element.get("id"));
        return ids;
    }

    // Must stay ahead of `registry_`, whose initializer asks it for the path.
    ScratchFolder fonts_;
    text_engine::FontRegistry registry_ {fonts_.path("")};
    text_engine::RenderSettings settings_;
    text_engine::Document document_;
    std::unique_ptr<text_engine::DocumentTraverser> traverser_;
    std::vector<RecordedBlock> blocks_;
    std::vector<text_engine::Element> hooked_;
};

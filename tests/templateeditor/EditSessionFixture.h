/*
 * Opens a TemplateEditSession on a TestHost for the tests that derive from the fixture. A test
 * calls open() first, since s() and m() dereference the session. Text renders are answered with
 * one fixed drawing, and the SVG of each request is kept in renders_ for the test to inspect.
 */
#pragma once

// An edit session over an in-memory host, with a counting render function.

#include "TestEditHost.h"

#include "templateeditor/TemplateEditSession.h"

#include "template/ModelEquivalence.h"
#include "text/TextEngineExecutor.h"

#include <QPointer>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

// A4 with 10 mm margins, empty.
inline rv::tmpl::TemplateModel a4Model()
{
    rv::tmpl::TemplateModel model;
    model.docId = "doc-1";
    model.revision = 7;
    model.page = {210, 297, 10, 10, 10, 10};
    return model;
}

inline bool sameModel(const rv::tmpl::TemplateModel &a, const rv::tmpl::TemplateModel &b)
{
    return rv::tmpl::modelsEquivalent(a, b, 0.0, 0.0);
}

class EditSessionTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // The session goes first, while host_ and renders_, which it and its render function use,
        // still exist.
        delete session_.data();
        rv::text::TextEngineExecutor::instance().reset();
    }

    rv::templateeditor::TemplateEditSession &open(
        rv::tmpl::TemplateModel model, rv::templateeditor::TemplateEditSession::Source source = {})
    {
        // A second call replaces the session; renders_ is not emptied and keeps the earlier
        // requests.
        delete session_.data();
        session_ = new rv::templateeditor::TemplateEditSession(host_, 0, std::move(model), source);
        session_->renderCache().setRenderFunction([this](const std::string &svg,
                                                      const rv::text::TextRenderRequest &) {
            renders_.push_back(svg);
            rv::text::TextRenderResult result;
            result.ok = true;
            result.svg
                = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10mm\" height=\"10mm\" "
                  "viewBox=\"0 0 10 10\"><path d=\"M 1 1 L 5 5\" stroke=\"#000000\" fill=\"none\"/></svg>";
            return result;
        });
        return *session_;
    }

    rv::templateeditor::TemplateEditSession &s() { return *session_; }
    const rv::tmpl::TemplateModel &m() { return session_->model(); }

    TestHost host_;
    // Becomes null by itself if the session is destroyed elsewhere, so deleting it again in
    // TearDown does nothing.
    QPointer<rv::templateeditor::TemplateEditSession> session_;
    std::vector<std::string> renders_;
};

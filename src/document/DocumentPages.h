#pragma once

#include <QSet>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "document/DocumentKinds.h"

namespace rv::document {

struct PageSnapshot;

// The open document's pages, the one of them that is shown, and the load
// under way. The document controller owns it; the concerns that walk, add
// or switch pages share it by reference instead of asking the controller.
// A slot may be empty while a flowed document is laid out. GUI thread only.
class DocumentPages
{
public:
    using List = std::vector<std::unique_ptr<PageSnapshot>>;

    DocumentPages();
    ~DocumentPages();
    DocumentPages(const DocumentPages &) = delete;
    DocumentPages &operator=(const DocumentPages &) = delete;

    // ---- The page list, walked and edited like the vector it is ----
    int count() const { return int(m_list.size()); }
    std::size_t size() const { return m_list.size(); }
    bool empty() const { return m_list.empty(); }
    std::unique_ptr<PageSnapshot> &operator[](std::size_t index) { return m_list[index]; }
    const std::unique_ptr<PageSnapshot> &operator[](std::size_t index) const { return m_list[index]; }
    std::unique_ptr<PageSnapshot> &front() { return m_list.front(); }
    const std::unique_ptr<PageSnapshot> &front() const { return m_list.front(); }
    std::unique_ptr<PageSnapshot> &back() { return m_list.back(); }
    List::iterator begin() { return m_list.begin(); }
    List::iterator end() { return m_list.end(); }
    List::const_iterator begin() const { return m_list.begin(); }
    List::const_iterator end() const { return m_list.end(); }
    List::const_iterator cbegin() const { return m_list.cbegin(); }
    List::const_iterator cend() const { return m_list.cend(); }
    void push_back(std::unique_ptr<PageSnapshot> page) { m_list.push_back(std::move(page)); }
    void pop_back() { m_list.pop_back(); }
    List::iterator insert(List::const_iterator at, std::unique_ptr<PageSnapshot> page)
    {
        return m_list.insert(at, std::move(page));
    }
    List::iterator erase(List::const_iterator first, List::const_iterator last)
    {
        return m_list.erase(first, last);
    }
    void clear() { m_list.clear(); }
    // Every page at once, as a merge batch lays out its rows.
    void replaceAll(List pages) { m_list = std::move(pages); }
    const List &list() const { return m_list; }

    // A fresh identity for a document, kept by its pages and stored sources.
    static QString newDocumentId();

    // The page at that index, or null outside the list.
    PageSnapshot *at(int index) const;
    // The page of that identity, or null when it is gone.
    PageSnapshot *withContextId(std::int32_t contextId) const;
    // The page at that index has keys known without loading it.
    bool keysKnown(int index) const;

    // ---- How the pages are laid out ----
    // Set by the concern that changes it, which announces the change; true when it changed.
    DocumentKinds::DocumentMode mode() const { return m_mode; }
    bool setMode(DocumentKinds::DocumentMode mode) { return std::exchange(m_mode, mode) != mode; }
    bool inFlowMode() const
    {
        return m_mode == DocumentKinds::FlowDocument || m_mode == DocumentKinds::FlowMerge;
    }
    bool inMergeOrFlowMode() const { return m_mode == DocumentKinds::MergeBatch || inFlowMode(); }
    bool inFileBatch() const { return m_mode == DocumentKinds::FileBatch; }

    // ---- Documents opened from their composed source alone ----
    bool hasNoOriginal(const QString &docId) const { return m_withoutOriginal.contains(docId); }
    void markNoOriginal(const QString &docId) { m_withoutOriginal.insert(docId); }
    void forgetNoOriginals() { m_withoutOriginal.clear(); }
    const QSet<QString> &idsWithoutOriginal() const { return m_withoutOriginal; }

    // ---- The shown page ----
    // -1 while no page is shown.
    int activeIndex() const { return m_activeIndex; }
    // The index alone: parking and showing pages is the page switch's.
    void setActiveIndex(int index) { m_activeIndex = index; }
    PageSnapshot *active() const { return at(m_activeIndex); }
    // The document slot of the active page: its index in a file batch, else 0.
    int documentSlot() const;

    // ---- The load under way ----
    // Several files are being opened as one batch.
    bool batchLoadInProgress() const { return m_batchLoad; }
    void setBatchLoadInProgress(bool on) { m_batchLoad = on; }
    // A stored page is being loaded again in its place.
    bool pageRerenderInProgress() const { return m_pageRerender; }
    void setPageRerenderInProgress(bool on) { m_pageRerender = on; }
    // The active page is being drawn again from its source.
    bool renderInProgress() const { return m_render; }
    void setRenderInProgress(bool on) { m_render = on; }
    // A page is being shown: its load must not park or announce pages.
    bool activationInProgress() const { return m_activation; }
    void setActivationInProgress(bool on) { m_activation = on; }
    // The open documents are being replaced by a reload.
    bool replacingDocuments() const { return m_replacingDocuments; }
    void setReplacingDocuments(bool on) { m_replacingDocuments = on; }
    // Every page is being completed for a generation or an export.
    bool completingAllPages() const { return m_completingAll; }
    void setCompletingAllPages(bool on) { m_completingAll = on; }
    // A project file is being opened.
    bool projectLoadInProgress() const { return m_projectLoad; }
    void setProjectLoadInProgress(bool on) { m_projectLoad = on; }

private:
    List m_list;
    DocumentKinds::DocumentMode m_mode = DocumentKinds::SingleFile;
    QSet<QString> m_withoutOriginal;
    int m_activeIndex = -1;
    bool m_batchLoad = false;
    bool m_pageRerender = false;
    bool m_render = false;
    bool m_activation = false;
    bool m_replacingDocuments = false;
    bool m_projectLoad = false;
    bool m_completingAll = false;
};

}  // namespace rv::document

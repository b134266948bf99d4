#include "gcode/OutputWorker.h"

#include <utility>

namespace rv::gcode {

OutputWorker::OutputWorker(Work work)
    : m_work(std::move(work))
{ }

OutputWorker::~OutputWorker()
{
    // A failure nobody asked for any more has nowhere to go.
    try {
        stop();
    } catch (...) { }
}

void OutputWorker::push(std::string &text, const std::vector<std::string> &keys)
{
    enqueue(text, nullptr, keys);
}

void OutputWorker::push(
    std::string &text, rvsvgcore::WrittenLines &lines, const std::vector<std::string> &keys)
{
    enqueue(text, &lines, keys);
}

void OutputWorker::pushCopy(std::string_view text, const std::vector<std::string> &keys)
{
    std::string copy;
    {
        const std::lock_guard lock(m_mutex);
        if (!m_spares.empty())
            copy.swap(m_spares.back().text);
    }
    copy.assign(text);
    enqueue(copy, nullptr, keys);
}

void OutputWorker::enqueue(
    std::string &text, rvsvgcore::WrittenLines *lines, const std::vector<std::string> &keys)
{
    if (!running()) {
        m_stopping = false;
        m_thread = std::thread([this] { serve(); });
    }
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_pieces.size() < kMaxPieces; });
    m_pieces.push_back({std::move(text), {}, keys});
    Piece &queued = m_pieces.back();
    text.clear();
    if (lines) {
        queued.lines.swap(*lines);
        lines->clear();
    }
    if (!m_spares.empty()) {
        Piece &spare = m_spares.back();
        text.swap(spare.text);
        (lines ? *lines : queued.lines).swap(spare.lines);
        m_spares.pop_back();
    }
    m_changed.notify_all();
}

void OutputWorker::stop()
{
    if (!running())
        return;
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    m_thread.join();
    m_spares.clear();
    if (m_failure)
        std::rethrow_exception(std::exchange(m_failure, nullptr));
}

void OutputWorker::serve()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return !m_pieces.empty() || m_stopping; });
        if (m_pieces.empty())
            return;
        Piece &piece = m_pieces.front();
        lock.unlock();
        // After a failure the rest is dropped: the run ends with the failure anyway.
        if (!m_failure) {
            try {
                m_work(piece.text, piece.lines, piece.keys);
            } catch (...) {
                m_failure = std::current_exception();
            }
        }
        lock.lock();
        if (m_spares.size() < kMaxPieces) {
            piece.text.clear();
            piece.lines.clear();
            piece.keys.clear();
            m_spares.push_back(std::move(piece));
        }
        m_pieces.pop_front();
        m_changed.notify_all();
    }
}

}  // namespace rv::gcode

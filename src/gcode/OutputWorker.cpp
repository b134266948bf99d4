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
    rvsvgcore::WrittenLines none;
    push(text, none, keys);
}

void OutputWorker::push(
    std::string &text, rvsvgcore::WrittenLines &lines, const std::vector<std::string> &keys)
{
    if (!running()) {
        m_stopping = false;
        m_thread = std::thread([this] { serve(); });
    }
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_pieces.size() < kMaxPieces; });
    m_pieces.push_back({std::move(text), {}, keys});
    m_pieces.back().lines.swap(lines);
    text.clear();
    lines.clear();
    if (!m_spares.empty()) {
        text.swap(m_spares.back().text);
        lines.swap(m_spares.back().lines);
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

/*
 * Producer and worker share one mutex and one condition variable: a push waits until the queue has
 * room, and serve() waits for a piece or a stop request. Buffers go round: a push takes an emptied
 * piece from the spares, and the worker puts it back there once handled, so a steady run reuses
 * its allocations. Pushes and stop() belong on one producer thread, because starting and joining
 * the worker is decided without the lock.
 */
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
    startIfStopped();
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_pieces.size() < kMaxPieces; });
    // Copied under the lock: what is copied is short, the passes' text is handed over.
    Piece piece = takeSpare();
    piece.text.assign(text);
    piece.keys = keys;
    m_pieces.push_back(std::move(piece));
    m_changed.notify_all();
}

void OutputWorker::enqueue(
    std::string &text, rvsvgcore::WrittenLines *lines, const std::vector<std::string> &keys)
{
    startIfStopped();
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_pieces.size() < kMaxPieces; });
    Piece spare = takeSpare();
    m_pieces.push_back({std::move(text), std::move(spare.lines), keys});
    Piece &queued = m_pieces.back();
    text = std::move(spare.text);
    if (lines)
        lines->swap(queued.lines);
    m_changed.notify_all();
}

void OutputWorker::startIfStopped()
{
    if (running())
        return;
    // No worker runs at this point, so no lock is needed. Left set by an earlier stop(), the flag
    // would end the new thread whenever the queue ran empty.
    m_stopping = false;
    m_thread = std::thread([this] { serve(); });
}

OutputWorker::Piece OutputWorker::takeSpare()
{
    if (m_spares.empty())
        return {};
    Piece spare = std::move(m_spares.back());
    m_spares.pop_back();
    return spare;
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
    // The join has ended the only thread that writes the failure, so it is read without the lock.
    // The exchange clears it for a later run.
    if (m_failure)
        std::rethrow_exception(std::exchange(m_failure, nullptr));
}

void OutputWorker::serve()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return !m_pieces.empty() || m_stopping; });
        // Empty here means a stop was requested; pieces queued before it are handled first.
        if (m_pieces.empty())
            return;
        // The reference stays valid while unlocked: appending to a deque does not move its
        // elements, and only this thread removes the front.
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

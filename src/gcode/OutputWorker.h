#pragma once

#include "gcodecore/gcode/WrittenLines.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace rv::gcode {

// Hands a run's text to one worker thread in the order it was written, so that
// checking and writing a piece overlaps with producing the next. At most
// kMaxPieces pieces wait: a producer ahead of the worker waits for room, so
// memory stays small however long the program is. The thread exists from the
// first piece until stop().
class OutputWorker
{
public:
    static constexpr std::size_t kMaxPieces = 16;

    // Does what the run would have done with `text` itself, on the worker thread;
    // `lines` records the text's moves, as far as its writer recorded them.
    using Work = std::function<void(
        std::string_view text, const rvsvgcore::WrittenLines &lines, const std::vector<std::string> &keys)>;

    explicit OutputWorker(Work work);
    ~OutputWorker();
    OutputWorker(const OutputWorker &) = delete;
    OutputWorker &operator=(const OutputWorker &) = delete;

    bool running() const { return m_thread.joinable(); }
    // Queues the text and its record (both left empty, their buffers possibly
    // swapped for spare ones), starting the thread first if needed.
    void push(std::string &text, rvsvgcore::WrittenLines &lines, const std::vector<std::string> &keys);
    // A text without a record.
    void push(std::string &text, const std::vector<std::string> &keys);
    // A copy of the text, made in a handled piece's buffer.
    void pushCopy(std::string_view text, const std::vector<std::string> &keys);
    // Returns once every queued piece has been handled and ends the thread. What
    // the work threw is thrown here, once.
    void stop();

private:
    struct Piece
    {
        std::string text;
        rvsvgcore::WrittenLines lines;
        std::vector<std::string> keys;
    };

    // Queues a piece once there is room for it; a spare's buffers go back to
    // the producer through `text` and `lines` (without `lines`, the spare's
    // record buffer goes round with the piece).
    void enqueue(std::string &text, rvsvgcore::WrittenLines *lines, const std::vector<std::string> &keys);
    void startIfStopped();
    // A handled piece with its buffers, emptied, or a new one; under the lock.
    Piece takeSpare();
    void serve();

    Work m_work;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Piece> m_pieces;
    std::vector<Piece> m_spares;  // handled pieces' buffers, for the producer to reuse
    bool m_stopping = false;
    std::exception_ptr m_failure;
    std::thread m_thread;
};

}  // namespace rv::gcode

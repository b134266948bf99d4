#include "gcode/OutputWorker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

// A slow worker: the producer runs ahead until the queue is full and must wait
// there; every piece arrives once, in order, with its keys.
TEST(OutputWorker, KeepsTheOrderAndHoldsAtMostItsBoundOfPieces)
{
    constexpr int kPieces = 60;
    std::atomic<int> pushed {0};
    int handled = 0;
    int mostWaiting = 0;
    std::vector<std::string> seen;
    rv::gcode::OutputWorker worker(
        [&](std::string_view text, const rvsvgcore::WrittenLines &, const std::vector<std::string> &keys) {
            mostWaiting = std::max(mostWaiting, pushed.load() - handled);
            seen.push_back(std::string(text) + "|" + (keys.empty() ? "" : keys.front()));
            std::this_thread::sleep_for(std::chrono::microseconds(300));
            ++handled;
        });
    EXPECT_FALSE(worker.running());
    std::string text;
    for (int i = 0; i < kPieces; ++i) {
        text = "piece " + std::to_string(i);
        worker.push(text, {"key " + std::to_string(i % 3)});
        ++pushed;
        EXPECT_TRUE(text.empty());
    }
    EXPECT_TRUE(worker.running());
    worker.stop();
    EXPECT_FALSE(worker.running());
    ASSERT_EQ(seen.size(), static_cast<std::size_t>(kPieces));
    for (int i = 0; i < kPieces; ++i)
        EXPECT_EQ(seen[i], "piece " + std::to_string(i) + "|key " + std::to_string(i % 3));
    EXPECT_LE(mostWaiting, static_cast<int>(rv::gcode::OutputWorker::kMaxPieces));
    EXPECT_GE(mostWaiting, 2);
}

// Pieces with and without a record, copied or handed over, arrive in order,
// each with its own record only, however the handled pieces' buffers go round.
TEST(OutputWorker, EachPieceArrivesWithItsOwnRecord)
{
    std::vector<std::string> seen;
    rv::gcode::OutputWorker worker(
        [&](std::string_view text, const rvsvgcore::WrittenLines &lines, const std::vector<std::string> &) {
            std::string words;
            for (const rvsvgcore::WrittenLines::Line &line : lines.lines())
                words += " @" + std::to_string(line.start) + "/" + std::to_string(line.wordCount);
            seen.push_back(std::string(text) + words);
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        });
    enum class Kind { Recorded, Plain, Copied };
    std::vector<std::string> expected;
    std::string text;
    rvsvgcore::WrittenLines lines;
    for (int i = 0; i < 3 * static_cast<int>(rv::gcode::OutputWorker::kMaxPieces); ++i) {
        const auto kind = static_cast<Kind>(i % 3);
        const std::string number = std::to_string(i);
        // The move's place in the piece and its word count differ from piece to piece.
        text = "(" + number + ")\nG0 X" + number + (i % 2 ? " Y1" : "") + "\n";
        if (kind == Kind::Recorded) {
            lines = rvsvgcore::recordPlainLines(text);
            expected.push_back(
                text + " @" + std::to_string(number.size() + 3) + "/" + std::to_string(2 + i % 2));
            worker.push(text, lines, {});
            EXPECT_TRUE(lines.lines().empty());
        } else if (kind == Kind::Plain) {
            expected.push_back(text);
            worker.push(text, {});
        } else {
            expected.push_back(text);
            worker.pushCopy(text, {});
            text.clear();
        }
        EXPECT_TRUE(text.empty());
    }
    worker.stop();
    EXPECT_EQ(seen, expected);
}

// What the work throws comes out of stop(), once; the pieces after it are
// dropped, and the next push starts afresh.
TEST(OutputWorker, AFailureInTheWorkComesOutOfStop)
{
    std::vector<std::string> seen;
    rv::gcode::OutputWorker worker(
        [&](std::string_view text, const rvsvgcore::WrittenLines &, const std::vector<std::string> &) {
            if (text == "bad")
                throw std::runtime_error("disk on fire");
            seen.emplace_back(text);
        });
    for (const char *piece : {"one", "bad", "two", "three"}) {
        std::string text = piece;
        worker.push(text, {});
    }
    EXPECT_THROW(
        {
            try {
                worker.stop();
            } catch (const std::runtime_error &error) {
                EXPECT_STREQ(error.what(), "disk on fire");
                throw;
            }
        },
        std::runtime_error);
    EXPECT_EQ(seen, std::vector<std::string> {"one"});
    EXPECT_NO_THROW(worker.stop());

    std::string text = "four";
    worker.push(text, {});
    EXPECT_NO_THROW(worker.stop());
    EXPECT_EQ(seen, (std::vector<std::string> {"one", "four"}));
}

}  // namespace

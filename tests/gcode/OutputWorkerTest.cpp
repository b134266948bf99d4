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

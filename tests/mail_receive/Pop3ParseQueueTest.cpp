// The queue that hands fetched messages to the parsing worker: order, bounds, failures.
#include "mail/pop3/Pop3ParseQueue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <iterator>
#include <numeric>
#include <stdexcept>
#include <thread>
#include <vector>

namespace velmora {
namespace {

// Lets the worker through once the test opens it; waits by yielding, never by sleeping.
class Gate {
public:
    void open() { open_ = true; }
    void wait() const
    {
        while (!open_)
            std::this_thread::yield();
    }

private:
    std::atomic<bool> open_{false};
};

template <class Condition> void waitFor(Condition condition)
{
    while (!condition())
        std::this_thread::yield();
}

struct BoundCase {
    const char* name;
    int maxMessages;
    qint64 maxBytes;
    int messageSize;
};

void PrintTo(const BoundCase& c, std::ostream* os) { *os << c.name; }

class Pop3ParseQueueBounds : public ::testing::TestWithParam<BoundCase> {};

// With the worker held on the first message, the reader fills the queue up to its bound and then
// waits; once the worker goes on, every message is handled in the order fetched.
TEST_P(Pop3ParseQueueBounds, ReaderWaitsAtTheBoundAndOrderIsKept)
{
    const BoundCase& c = GetParam();
    const int fits = std::min<qint64>(c.maxMessages, std::max<qint64>(1, c.maxBytes / c.messageSize));
    const int messages = fits + 3; // one in hand, `fits` queued, two more than fit
    Gate gate;
    std::vector<int> handled; // written by the worker only
    Pop3ParseQueue queue(
        [&](int index, const QByteArray& raw, qint64 fetchedAt) {
            if (index == 1)
                gate.wait();
            EXPECT_EQ(raw.size(), c.messageSize);
            EXPECT_EQ(fetchedAt, 1000 + index);
            handled.push_back(index);
            return index % 3 != 0;
        },
        c.maxMessages, c.maxBytes);
    std::atomic<int> attempted{0};
    std::thread reader([&] {
        for (int i = 1; i <= messages; ++i) {
            attempted = i;
            queue.push(i, QByteArray(c.messageSize, char('a' + i % 26)), 1000 + i);
        }
    });
    // The last push but one is the first that finds no room while the worker is held.
    waitFor([&] { return attempted >= messages - 1 && queue.highWater() >= fits; });
    EXPECT_EQ(queue.highWater(), fits);
    gate.open();
    reader.join();
    const std::vector<int> chosen = queue.finish();

    std::vector<int> all(static_cast<size_t>(messages));
    std::iota(all.begin(), all.end(), 1);
    EXPECT_EQ(handled, all);
    std::vector<int> expectedChosen;
    std::copy_if(all.begin(), all.end(), std::back_inserter(expectedChosen), [](int i) { return i % 3 != 0; });
    EXPECT_EQ(chosen, expectedChosen);
    EXPECT_EQ(queue.highWater(), fits);
    EXPECT_TRUE(queue.finish().empty()); // each number is given out once
}

INSTANTIATE_TEST_SUITE_P(
    Queue, Pop3ParseQueueBounds,
    ::testing::Values(BoundCase{"count_bound", 4, 1 << 20, 100}, BoundCase{"byte_bound", 64, 1000, 300},
                      BoundCase{"single_message_larger_than_the_byte_bound", 64, 1000, 4000},
                      BoundCase{"one_at_a_time", 1, 1 << 20, 10}),
    [](const auto& info) { return std::string(info.param.name); });

// What the work throws stops the handling there and comes back from every finish(); the reader
// is never held up by a queue that no longer moves.
TEST(Pop3ParseQueue, WorkThatThrowsStopsTheQueueAndFinishRethrows)
{
    for (const int throwAt : {1, 5, 12}) {
        SCOPED_TRACE(throwAt);
        std::vector<int> handled;
        Pop3ParseQueue queue(
            [&](int index, const QByteArray&, qint64) {
                if (index == throwAt)
                    throw std::runtime_error("out of memory");
                handled.push_back(index);
                return true;
            },
            1, 1 << 20);
        for (int i = 1; i <= 12; ++i)
            queue.push(i, QByteArray("x"), 0);
        queue.drain();
        ASSERT_TRUE(queue.failure());
        EXPECT_THROW((void)queue.finish(), std::runtime_error);
        queue.push(13, QByteArray("late"), 0); // dropped, does not wait
        EXPECT_THROW((void)queue.finish(), std::runtime_error);
        std::vector<int> before(static_cast<size_t>(throwAt - 1));
        std::iota(before.begin(), before.end(), 1);
        EXPECT_EQ(handled, before);
    }
}

// The message's bytes are shared with the caller, never copied, and the worker lets go of them.
TEST(Pop3ParseQueue, HandsTheBytesOverWithoutCopies)
{
    const QByteArray raw(1 << 20, 'm');
    const char* seen = nullptr;
    Pop3ParseQueue queue([&](int, const QByteArray& bytes, qint64) {
        seen = bytes.constData();
        return false;
    });
    queue.push(1, raw, 0);
    EXPECT_TRUE(queue.finish().empty());
    EXPECT_EQ(seen, raw.constData());
    EXPECT_TRUE(raw.isDetached()); // the queue keeps no reference once handled
}

} // namespace
} // namespace velmora

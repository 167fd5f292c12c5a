#pragma once
// Hands fetched messages to a worker thread of their own, which handles them one at a time in the
// order they were fetched while the thread that reads the socket goes on with the next message.
// The queue is bounded in messages and in bytes: a worker that falls behind holds the reader back
// (push waits) instead of letting memory grow; a single message larger than the byte bound still
// passes, on its own. The work runs only on the worker; whatever it writes may be read by the
// caller once finish() has returned.

#include <QByteArray>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace velmora {

class Pop3ParseQueue {
public:
    // Runs on the worker for each message, in push order; true when the message is to be deleted
    // at the server. fetchedAtMs: the time the message arrived (milliseconds since the epoch).
    using Work = std::function<bool(int index, const QByteArray& raw, qint64 fetchedAtMs)>;

    static constexpr int kMaxMessages = 64;
    static constexpr qint64 kMaxBytes = 32LL * 1024 * 1024;

    explicit Pop3ParseQueue(Work work, int maxMessages = kMaxMessages, qint64 maxBytes = kMaxBytes);
    // Lets the worker finish the message in hand, drops the rest, and waits for the thread.
    ~Pop3ParseQueue();
    Pop3ParseQueue(const Pop3ParseQueue&) = delete;
    Pop3ParseQueue& operator=(const Pop3ParseQueue&) = delete;

    // Queues a message; waits while the queue is full. After the work has thrown, the message is
    // dropped: nothing more is handled.
    void push(int index, QByteArray raw, qint64 fetchedAtMs);
    // Waits until every message pushed so far has been handled and gives the numbers whose work
    // gave true, in push order (each only once: a later call gives only what came after). Throws
    // what the work threw, at this and every later call.
    [[nodiscard]] std::vector<int> finish();
    // The same wait, for paths that must not throw; the failure stays for failure().
    void drain() noexcept;
    // What the work threw, or null.
    [[nodiscard]] std::exception_ptr failure() const;
    // The most messages that were ever waiting in the queue at once (not counting the one in hand).
    [[nodiscard]] int highWater() const;

private:
    struct Item {
        int index;
        QByteArray raw;
        qint64 fetchedAtMs;
    };

    void run();
    // True when a message of this many bytes must wait for room.
    [[nodiscard]] bool full(qint64 incoming) const;

    Work work_;
    const int maxMessages_;
    const qint64 maxBytes_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Item> queue_;
    qint64 queuedBytes_ = 0;
    int busy_ = 0; // messages taken by the worker and not yet done
    int highWater_ = 0;
    bool stopping_ = false;
    std::exception_ptr failure_;
    std::vector<int> chosen_; // numbers to delete not yet given out by finish()
    std::thread worker_;
};

} // namespace velmora

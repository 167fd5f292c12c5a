/*
 * Runs a bounded producer-consumer queue between the socket reader and one worker thread, with
 * every change to the shared state signalled on the single condition variable changed_. push waits
 * for room and appends, run takes items in order and calls the work outside the lock, and drain
 * waits until nothing is queued or in hand. The first exception the work throws stops further
 * handling, and finish rethrows it.
 */
#include "mail/pop3/Pop3ParseQueue.h"

#include <algorithm>

namespace velmora {

// Bounds below 1 are raised to 1, so a zero or negative bound still lets one message through at a
// time.
Pop3ParseQueue::Pop3ParseQueue(Work work, int maxMessages, qint64 maxBytes)
    : work_(std::move(work)), maxMessages_(std::max(1, maxMessages)), maxBytes_(std::max<qint64>(1, maxBytes))
{
    // worker_ is declared last, so every field run reads is initialized before the thread starts.
    worker_ = std::thread([this] { run(); });
}

Pop3ParseQueue::~Pop3ParseQueue()
{
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
        // The queue is emptied under the lock, so run returns at its next check instead of
        // handling what was waiting.
        queue_.clear();
        queuedBytes_ = 0;
    }
    changed_.notify_all();
    worker_.join();
}

bool Pop3ParseQueue::full(qint64 incoming) const
{
    // An empty queue takes any message, so one larger than the byte bound cannot wait for ever.
    return !queue_.empty() && (int(queue_.size()) >= maxMessages_ || queuedBytes_ + incoming > maxBytes_);
}

void Pop3ParseQueue::push(int index, QByteArray raw, qint64 fetchedAtMs)
{
    std::unique_lock lock(mutex_);
    const qint64 size = raw.size();
    // An exception from the work or the destructor also ends the wait, so the reader is never
    // stuck behind a stopped worker.
    changed_.wait(lock, [&] { return !full(size) || failure_ || stopping_; });
    if (failure_ || stopping_)
        return;
    queuedBytes_ += raw.size();
    queue_.push_back(Item{index, std::move(raw), fetchedAtMs});
    highWater_ = std::max(highWater_, int(queue_.size()));
    lock.unlock();
    changed_.notify_all();
}

void Pop3ParseQueue::run()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return !queue_.empty() || stopping_; });
        if (stopping_)
            return;
        Item item = std::move(queue_.front());
        queue_.pop_front();
        queuedBytes_ -= item.raw.size();
        // busy_ lets drain see a message that has left the queue but is still being handled.
        ++busy_;
        lock.unlock();
        changed_.notify_all(); // room for the reader
        bool chosen = false;
        std::exception_ptr thrown;
        try {
            chosen = work_(item.index, item.raw, item.fetchedAtMs);
        } catch (...) {
            thrown = std::current_exception();
        }
        item.raw.clear(); // the message's memory goes before the next one is taken
        lock.lock();
        --busy_;
        if (thrown) {
            failure_ = thrown;
            // Emptying here lets drain end as soon as busy_ is back to zero.
            queue_.clear();
            queuedBytes_ = 0;
        } else if (chosen) {
            chosen_.push_back(item.index);
        }
        changed_.notify_all();
    }
}

void Pop3ParseQueue::drain() noexcept
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return (queue_.empty() && busy_ == 0) || stopping_; });
}

std::vector<int> Pop3ParseQueue::finish()
{
    drain();
    const std::lock_guard lock(mutex_);
    if (failure_)
        std::rethrow_exception(failure_);
    std::vector<int> chosen;
    // Swapping leaves chosen_ empty, so a later call returns only numbers chosen after this one.
    chosen.swap(chosen_);
    return chosen;
}

std::exception_ptr Pop3ParseQueue::failure() const
{
    const std::lock_guard lock(mutex_);
    return failure_;
}

int Pop3ParseQueue::highWater() const
{
    const std::lock_guard lock(mutex_);
    return highWater_;
}

} // namespace velmora

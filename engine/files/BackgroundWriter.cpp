/*
 * Queues whole-file replacements and writes them one at a time, on a thread the first Write starts
 * or, in stepped builds, inside the calls that wait. Write adds a job to queue_ or refreshes the
 * waiting one of its path. WriteFront moves the front job to busy_, writes it with mutex_
 * released, then signals idle_, on which WaitFor and Finish sleep.
 */
#include "engine/files/BackgroundWriter.h"

#include <algorithm>
#include <utility>

namespace engine {

BackgroundWriter::BackgroundWriter(FileCalls& calls) : calls_(calls) {}

BackgroundWriter::~BackgroundWriter() {
    {
        std::lock_guard lock(mutex_);
        // Set under the lock, or Run could find its condition false, miss the change and sleep
        // through the notification.
        stop_ = true;
    }
    wake_.notify_all();
    // The thread empties the queue before it stops: nothing queued is lost at exit.
    if (thread_.joinable()) thread_.join();
#ifdef CARFACTORY_WRITER_STEPPED
    Finish();
#endif
}

std::uint64_t BackgroundWriter::Write(std::filesystem::path path, std::vector<std::uint8_t> bytes,
                                      std::string failurePrefix) {
    const std::uint64_t ticket = ++lastTicket_;
    {
        std::lock_guard lock(mutex_);
        // The job in busy_ is not looked at: its bytes are being read without the lock, so a new
        // write of that path queues behind it.
        auto waiting = std::find_if(queue_.begin(), queue_.end(),
                                    [&path](const Job& j) { return j.path == path; });
        if (waiting != queue_.end()) {
            waiting->bytes = std::move(bytes);
            waiting->failurePrefix = std::move(failurePrefix);
            // Keeps its own ticket, the older one: waiting for either waits for this job.
        } else {
            queue_.push_back(
                Job{std::move(path), std::move(bytes), std::move(failurePrefix), ticket});
        }
#ifndef CARFACTORY_WRITER_STEPPED
        if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
#endif
    }
    wake_.notify_one();
    return ticket;
}

bool BackgroundWriter::Pending(std::uint64_t ticket) const {
    // If writes of a, b and a get tickets 1, 2 and 3 while all wait, the third goes into job 1, so
    // ticket 3 is pending until jobs 1 and 2 are done.
    if (busy_ && busy_->ticket <= ticket) return true;
    return std::any_of(queue_.begin(), queue_.end(),
                       [ticket](const Job& j) { return j.ticket <= ticket; });
}

void BackgroundWriter::WaitFor(std::uint64_t ticket) {
    std::unique_lock lock(mutex_);
#ifdef CARFACTORY_WRITER_STEPPED
    while (Pending(ticket)) WriteFront(lock);
#endif
    idle_.wait(lock, [&] { return !Pending(ticket); });
}

std::optional<std::vector<std::uint8_t>> BackgroundWriter::Newest(
    const std::filesystem::path& path) const {
    std::lock_guard lock(mutex_);
    // A queued job is newer than one being written for the same path, so the queue comes first.
    for (const Job& j : queue_) {
        if (j.path == path) return j.bytes;
    }
    if (busy_ && busy_->path == path) return busy_->bytes;
    return std::nullopt;
}

void BackgroundWriter::Finish() {
    std::unique_lock lock(mutex_);
#ifdef CARFACTORY_WRITER_STEPPED
    while (!queue_.empty()) WriteFront(lock);
#endif
    idle_.wait(lock, [this] { return queue_.empty() && !busy_; });
}

bool BackgroundWriter::HasFailures() const {
    return hasFailures_.load(std::memory_order_relaxed);
}

std::vector<std::string> BackgroundWriter::TakeFailures() {
    std::lock_guard lock(mutex_);
    hasFailures_ = false;
    return std::exchange(failures_, {});
}

void BackgroundWriter::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
        if (queue_.empty()) return;  // stopping, and nothing is left to write
        WriteFront(lock);
    }
}

void BackgroundWriter::WriteFront(std::unique_lock<std::mutex>& lock) {
    busy_ = std::move(queue_.front());
    queue_.pop_front();
    // Write and Newest can take the lock during the slow disk work; busy_ stays unchanged until it
    // is held again.
    lock.unlock();
    const FileWriteResult written = WriteFileAtomically(busy_->path, busy_->bytes, true, calls_);
    lock.lock();
    if (!written) {
        failures_.push_back(busy_->failurePrefix + written.error);
        hasFailures_ = true;
    }
    // Cleared only now that the file holds the bytes: until then readers take them here.
    busy_.reset();
    idle_.notify_all();
}

}  // namespace engine

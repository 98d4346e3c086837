#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/files/AtomicFile.h"

// In a browser page without threads the writer has no thread: what it holds is written when
// it is waited for (WaitFor, Finish), which the runtime does at the end of the frame after the
// write was handed over, the frame the thread has for it everywhere else.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
#define CARFACTORY_WRITER_STEPPED 1
#endif

namespace engine {

/// Replaces files atomically (WriteFileAtomically) on a thread of its own, so that a save's
/// flushes to disk never hold up a frame. Writes of one path land in the order they were
/// queued; a write queued while an older one of the same path still waits takes its place, so
/// the newest bytes are written and none older after them. The owner (the runtime) calls it
/// from one thread; Finish waits until everything queued is on disk, and so does destruction.
class BackgroundWriter {
public:
    explicit BackgroundWriter(FileCalls& calls = FileCalls::System());
    /// Finishes every queued write, then stops the thread.
    ~BackgroundWriter();
    BackgroundWriter(const BackgroundWriter&) = delete;
    BackgroundWriter& operator=(const BackgroundWriter&) = delete;

    /// Queues `bytes` to replace the file at `path`. Should the write fail, `failurePrefix`
    /// followed by the error (which names the file and the step) comes out of TakeFailures.
    /// Returns the write's ticket for WaitFor; tickets rise from 1 in the order of the calls.
    std::uint64_t Write(std::filesystem::path path, std::vector<std::uint8_t> bytes,
                        std::string failurePrefix);
    /// The ticket of the latest Write, 0 before the first.
    std::uint64_t LastTicket() const { return lastTicket_; }
    /// Waits until the write of `ticket` and every earlier one have finished, written or
    /// failed (a write that took a waiting one's place counts for both).
    void WaitFor(std::uint64_t ticket);
    /// The newest bytes queued or being written for `path`, which a reader must see instead
    /// of the file's; none when the file on disk is the newest.
    std::optional<std::vector<std::uint8_t>> Newest(const std::filesystem::path& path) const;
    /// Waits until every write queued so far has finished, written or failed.
    void Finish();
    /// True when failed writes wait for TakeFailures; cheap enough for every frame.
    bool HasFailures() const;
    /// The failures since the last call, oldest first: prefix and error of each.
    std::vector<std::string> TakeFailures();

private:
    struct Job {
        std::filesystem::path path;
        std::vector<std::uint8_t> bytes;
        std::string failurePrefix;
        std::uint64_t ticket = 0;  // of the first Write it holds; later ones took its bytes' place
    };
    // Whether a job of `ticket` or earlier is queued or being written.
    bool Pending(std::uint64_t ticket) const;
    void Run();
    // Writes the first queued job; `lock` holds mutex_, released while the file is written.
    void WriteFront(std::unique_lock<std::mutex>& lock);

    FileCalls& calls_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<Job> queue_;    // at most one job a path
    std::optional<Job> busy_;  // the job being written
    std::vector<std::string> failures_;
    std::atomic<bool> hasFailures_ = false;
    bool stop_ = false;
    std::uint64_t lastTicket_ = 0;  // written and read by the owner's thread only
    std::thread thread_;  // started by the first write
};

}  // namespace engine

/*
 * Sends every line down one path that escapes control bytes, folds a line equal to the previous
 * one into a count, and passes new lines to stderr, the log file and the capture buffer. One
 * process-wide state holds the outputs and the last line. The count of a run goes out when a
 * different line arrives, the file is changed or Flush is called.
 */
#include "engine/core/Log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace engine {
namespace {

struct LogState {
    bool capturing = false;
    bool echo = true;
    std::vector<LogLine> captured;
    // The last line written, and how often it came again since.
    LogLevel lastLevel = LogLevel::Info;
    std::string lastText;
    bool hasLast = false;
    int repeats = 0;
    std::FILE* file = nullptr;
};

LogState& State() {
    static LogState state;
    return state;
}

}  // namespace

void Log::Info(std::string_view text) {
    Write(LogLevel::Info, text);
}
void Log::Error(std::string_view text) {
    Write(LogLevel::Error, text);
}

void Log::Write(LogLevel level, std::string_view raw) {
    // Most lines have nothing to escape; they are written as they are.
    std::string escaped;
    // Views either the caller's bytes or `escaped`, which is declared outside the branch so that
    // it outlives this view.
    std::string_view text = raw;
    if (std::any_of(raw.begin(), raw.end(), [](char c) { return NeedsEscape(c); })) {
        escaped = Printable(raw);
        text = escaped;
    }
    LogState& s = State();
    const auto keep = [&s](LogLevel l, std::string_view t) {
        if (!s.capturing) return;
        // At 20000 entries the next line is replaced by the notice, making 20001; after that
        // neither branch matches and the buffer stops growing.
        if (s.captured.size() < kMaxCaptured) {
            s.captured.push_back(LogLine{l, std::string(t)});
        } else if (s.captured.size() == kMaxCaptured) {
            s.captured.push_back(
                LogLine{LogLevel::Error, "log capture full: later lines are not kept in memory"});
        }
    };
    if (s.hasLast && level == s.lastLevel && text == s.lastText) {
        ++s.repeats;
        // The newest captured entry can differ from the last line written, as when capture starts
        // in the middle of a run; the repeat then gets an entry of its own.
        if (s.capturing && !s.captured.empty() && s.captured.back().level == level &&
            s.captured.back().text == text) {
            ++s.captured.back().repeats;
        } else {
            keep(level, text);
        }
        return;
    }
    // Must come before the last line is replaced, so the count lands directly below the line it
    // belongs to.
    Flush();
    s.hasLast = true;
    s.lastLevel = level;
    s.lastText.assign(text);
    const char* prefix = level == LogLevel::Error ? "error: " : "info: ";
    if (s.echo) {
        std::fprintf(stderr, "%s%.*s\n", prefix, static_cast<int>(text.size()), text.data());
    }
    if (s.file != nullptr) {
        std::fprintf(s.file, "%s%.*s\n", prefix, static_cast<int>(text.size()), text.data());
        std::fflush(s.file);
    }
    keep(level, text);
}

// Count lines go to stderr and the file but never to the capture, which keeps its counts in each
// entry.
void Log::Flush() {
    LogState& s = State();
    if (s.repeats == 0) return;
    const int n = s.repeats;
    s.repeats = 0;
    if (s.echo) std::fprintf(stderr, "info: last line repeated %d more times\n", n);
    if (s.file != nullptr) {
        std::fprintf(s.file, "info: last line repeated %d more times\n", n);
        std::fflush(s.file);
    }
}

void Log::StartCapture() {
    State().captured.clear();
    State().capturing = true;
}

void Log::StopCapture() {
    State().capturing = false;
}

const std::vector<LogLine>& Log::Captured() {
    return State().captured;
}

int Log::CountCaptured(LogLevel level, std::string_view needle) {
    int n = 0;
    for (const LogLine& line : State().captured) {
        // A line written once and repeated twice is one entry with repeats 3, so it adds 3.
        if (line.level == level && line.text.find(needle) != std::string::npos) n += line.repeats;
    }
    return n;
}

void Log::SetEchoToStderr(bool echo) {
    State().echo = echo;
}

void Log::SetFile(const std::string& path) {
    // An open run belongs to the old file, so its count is written before that file closes.
    Flush();
    LogState& s = State();
    if (s.file != nullptr) std::fclose(s.file);
    s.file = nullptr;
    if (path.empty()) return;
    // Not following a link keeps the log from writing wherever a link planted in the data
    // folder points; not blocking keeps a pipe at the path from holding the game at its start.
    const int fd = ::open(
        path.c_str(),
        O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0644);
    if (fd < 0) {
        // Saved first, since building the message may change errno.
        const int error = errno;
        Error("no log file " + path + ": " +
              (error == ELOOP ? std::string("it is a symbolic link") : std::strerror(error)));
        return;
    }
    struct stat info {};
    // Checks the opened descriptor rather than the path, which could name something else by now.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        Error("no log file " + path + ": not a regular file");
        return;
    }
    ::fcntl(fd, F_SETFL, O_WRONLY | O_APPEND);
    s.file = ::fdopen(fd, "a");
    if (s.file == nullptr) ::close(fd);
}

}  // namespace engine

#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Printable.h"

namespace engine {

enum class LogLevel { Info, Error };

struct LogLine {
    LogLevel level;
    std::string text;
    /// Times the line was written in a row: the same line again right after it is folded
    /// into it.
    int repeats = 1;
};

/// The platform log. Lines go to stderr (unless muted), to the log file when one is open, and
/// to the capture buffer when capturing (tests and headless dumps read it). Control bytes in a
/// line are escaped on the way (see Printable), so each line stays one line. A line written
/// again right after itself (a content error each frame) is folded: kept once with a count, and
/// on stderr and in the file followed by one "last line repeated N more times" line when the
/// run of repeats ends.
class Log {
public:
    /// Writes an information line.
    static void Info(std::string_view text);
    /// Writes an error line.
    static void Error(std::string_view text);

    /// Most lines the capture keeps: a content error that repeats every frame of a long run
    /// would otherwise hold a line per frame. Past it one error line says so and later lines
    /// go to stderr and the log file only.
    static constexpr std::size_t kMaxCaptured = 20000;
    /// Starts keeping every line in memory (up to kMaxCaptured); clears what was kept before.
    static void StartCapture();
    /// Stops keeping lines; what was kept stays readable until the next StartCapture.
    static void StopCapture();
    /// The lines kept since StartCapture.
    static const std::vector<LogLine>& Captured();
    /// Writes out the count of a run of repeats that is still open; done before a file closes.
    static void Flush();
    /// Number of captured lines of one level whose text contains `needle`, repeats included.
    static int CountCaptured(LogLevel level, std::string_view needle);

    /// Turns the stderr copy on or off (on by default).
    static void SetEchoToStderr(bool echo);
    /// Appends every later line to this file; an empty path closes it. Only a regular file is
    /// used: a symbolic link, a pipe or a device at the path is refused with an error line, and
    /// so is a file that cannot be opened; the log then goes on without a file.
    static void SetFile(const std::string& path);

private:
    static void Write(LogLevel level, std::string_view text);
};

}  // namespace engine

#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Printable.h"

namespace engine {

enum class LogLevel { Info, Error };

struct LogLine {
    LogLevel level;
    std::string text;
};

/// The platform log. Lines go to stderr (unless muted), to the log file when one is open, and
/// to the capture buffer when capturing (tests and headless dumps read it). Control bytes in a
/// line are escaped on the way (see Printable), so each line stays one line.
class Log {
public:
    /// Writes an information line.
    static void Info(std::string_view text);
    /// Writes an error line.
    static void Error(std::string_view text);

    /// Starts keeping every line in memory; clears what was kept before.
    static void StartCapture();
    /// Stops keeping lines; what was kept stays readable until the next StartCapture.
    static void StopCapture();
    /// The lines kept since StartCapture.
    static const std::vector<LogLine>& Captured();
    /// Number of captured lines of one level whose text contains `needle`.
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

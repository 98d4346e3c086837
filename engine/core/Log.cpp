#include "engine/core/Log.h"

#include <cstdio>

namespace engine {
namespace {

struct LogState {
    bool capturing = false;
    bool echo = true;
    std::vector<LogLine> captured;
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

void Log::Write(LogLevel level, std::string_view text) {
    LogState& s = State();
    const char* prefix = level == LogLevel::Error ? "error: " : "info: ";
    if (s.echo) {
        std::fprintf(stderr, "%s%.*s\n", prefix, static_cast<int>(text.size()), text.data());
    }
    if (s.file != nullptr) {
        std::fprintf(s.file, "%s%.*s\n", prefix, static_cast<int>(text.size()), text.data());
        std::fflush(s.file);
    }
    if (s.capturing) s.captured.push_back(LogLine{level, std::string(text)});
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
        if (line.level == level && line.text.find(needle) != std::string::npos) ++n;
    }
    return n;
}

void Log::SetEchoToStderr(bool echo) {
    State().echo = echo;
}

void Log::SetFile(const std::string& path) {
    LogState& s = State();
    if (s.file != nullptr) std::fclose(s.file);
    s.file = path.empty() ? nullptr : std::fopen(path.c_str(), "a");
}

}  // namespace engine

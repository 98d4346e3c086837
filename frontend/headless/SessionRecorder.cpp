/*
 * Turns each input event into an InputCommand stamped with the current frame, formats it as a
 * script line and queues it in memory until Flush writes the batch to disk. The order of calls is
 * Open, Start, then for each frame BeginFrame, its events and Flush, with Close at the end.
 * BeginFrame has to come before the events because it sets the frame number they carry. Frame time
 * and screen size are written only when they change. After the size limit or a write error, later
 * events are dropped.
 */
#include "frontend/headless/SessionRecorder.h"

#include <cerrno>
#include <cstring>
#include <iostream>

#include "engine/core/Log.h"
#include "engine/core/Printable.h"

namespace frontend {

using Verb = InputCommand::Verb;

SessionRecorder::~SessionRecorder() {
    Close();
}

bool SessionRecorder::Open(const std::string& path, std::string* error) {
    Close();
    file_ = std::fopen(path.c_str(), "w");
    if (file_ == nullptr) {
        *error = "cannot write " + engine::Printable(path) + ": " + std::strerror(errno);
        return false;
    }
    path_ = path;
    written_ = 0;
    full_ = false;
    frame_ = 0;
    lastNamed_ = 0;
    // Zero differs from any real frame time, so the first BeginFrame writes a frametime line.
    frameTime_ = 0.0f;
    screen_ = engine::UiLayout::kReferenceSize;
    return true;
}

void SessionRecorder::Start(const InputSession& session) {
    if (file_ == nullptr) return;
    // Assigns instead of appending, so the head comes first in the file and lines queued since
    // Open are discarded.
    pending_ =
        "# A session played in the window, as an input script. Replay it with\n"
        "#   carfactory --headless --input THIS_FILE --data-dir NEW_FOLDER --dump DUMP.json\n";
    if (session.scene) pending_ += "session scene " + *session.scene + "\n";
    if (session.level) pending_ += "session level " + std::to_string(*session.level) + "\n";
    if (session.seed) pending_ += "session seed " + std::to_string(*session.seed) + "\n";
    if (session.ads) pending_ += "session ads " + *session.ads + "\n";
    if (session.window) {
        // Remembering the size here keeps the first BeginFrame from repeating it as a window line.
        screen_ = *session.window;
        InputCommand size;
        size.x = screen_.x;
        size.y = screen_.y;
        size.verb = Verb::Screen;
        // "0 window W H" less the frame: the numbers as a window line writes them.
        const std::string line = InputScript::Format(size);
        // For 1280 by 720, "0 window 1280 720" is cut at its first space and becomes "session
        // window 1280 720".
        pending_ += "session" + line.substr(line.find(' ')) + "\n";
    }
    if (session.autoplay) pending_ += "session autoplay direct\n";
    Flush();
}

void SessionRecorder::Write(const InputCommand& command) {
    if (file_ == nullptr || full_) return;
    pending_ += InputScript::Format(command);
    pending_ += '\n';
    // Close compares this with the current frame to decide whether a closing line is needed.
    lastNamed_ = command.frame;
}

void SessionRecorder::BeginFrame(std::uint64_t frame, float frameTime, engine::Vec2 screen) {
    frame_ = frame;
    if (frameTime != frameTime_) {
        frameTime_ = frameTime;
        InputCommand c;
        c.frame = frame;
        c.verb = Verb::FrameTime;
        c.x = frameTime;
        Write(c);
    }
    Screen(screen);
}

void SessionRecorder::Screen(engine::Vec2 screen) {
    if (screen == screen_) return;
    screen_ = screen;
    InputCommand c;
    c.frame = frame_;
    c.verb = Verb::Screen;
    c.x = screen.x;
    c.y = screen.y;
    Write(c);
}

void SessionRecorder::Focus(const char* what) {
    InputCommand c;
    c.frame = frame_;
    c.verb = Verb::Focus;
    c.name = what;
    Write(c);
}

void SessionRecorder::Pointer(Verb verb, std::int64_t pointer, engine::Vec2 at,
                              engine::Vec2 screen) {
    // The size goes first because lines of one frame replay in order, and the position is in
    // pixels of that screen.
    Screen(screen);
    InputCommand c;
    c.frame = frame_;
    c.verb = verb;
    c.id = pointer;
    c.x = at.x;
    c.y = at.y;
    Write(c);
}

void SessionRecorder::Cancel() {
    InputCommand c;
    c.frame = frame_;
    c.verb = Verb::Cancel;
    Write(c);
}

void SessionRecorder::Key(const char* name) {
    InputCommand c;
    c.frame = frame_;
    c.verb = Verb::Key;
    c.name = name;
    Write(c);
}

void SessionRecorder::Stick(const std::string& path, engine::Vec2 value) {
    InputCommand c;
    c.frame = frame_;
    c.verb = Verb::Stick;
    c.name = path;
    c.x = value.x;
    c.y = value.y;
    Write(c);
}

void SessionRecorder::Slider(const std::string& path, float value) {
    InputCommand c;
    c.frame = frame_;
    c.verb = Verb::Slider;
    c.name = path;
    c.x = value;
    Write(c);
}

void SessionRecorder::Typed(int code) {
    InputCommand c;
    c.frame = frame_;
    c.verb = Verb::Type;
    // The code travels in the command's float field, which holds whole numbers exactly up to
    // 16,777,216.
    c.x = static_cast<float>(code);
    Write(c);
}

void SessionRecorder::ButtonSet(std::string_view name, bool down) {
    InputCommand c;
    c.frame = frame_;
    c.verb = down ? Verb::Press : Verb::Release;
    c.name = name;
    Write(c);
}

void SessionRecorder::AxisSet(std::string_view name, float value) {
    InputCommand c;
    c.frame = frame_;
    c.verb = Verb::Axis;
    c.name = name;
    c.x = value;
    Write(c);
}

void SessionRecorder::PointerSet(engine::Vec2 position) {
    InputCommand c;
    c.frame = frame_;
    c.verb = Verb::Pointer;
    c.x = position.x;
    c.y = position.y;
    Write(c);
}

void SessionRecorder::Flush() {
    if (file_ == nullptr || pending_.empty()) return;
    // The limit is 16 MiB less 4096, or 16,773,120 bytes. A batch that would pass it is dropped
    // whole, so the file never stops in the middle of a line.
    if (!full_ && written_ + pending_.size() > kMaxBytes) {
        // A longer script would not be read back; what is on disk still replays up to here.
        full_ = true;
        std::cerr << "carfactory: the recording " << engine::Printable(path_) << " is full ("
                  << kMaxBytes << " bytes); it ends before frame " << frame_ << "\n";
        pending_.clear();
        return;
    }
    // Later batches are discarded even if they would fit, since the script would otherwise resume
    // after a gap.
    if (full_) {
        pending_.clear();
        return;
    }
    const bool ok = std::fwrite(pending_.data(), 1, pending_.size(), file_) == pending_.size() &&
                    std::fflush(file_) == 0;
    written_ += pending_.size();
    pending_.clear();
    if (!ok) {
        std::cerr << "carfactory: the recording " << engine::Printable(path_)
                  << " could not be written: " << std::strerror(errno) << "\n";
        // With the handle null, IsOpen turns false and later writes and flushes return at once.
        std::fclose(file_);
        file_ = nullptr;
    }
}

void SessionRecorder::Close() {
    if (file_ == nullptr) return;
    // If the last line names frame 120 and the session reached 300, a frametime line for 300 is
    // added. It repeats the time already in force, so it lengthens the replay without altering it.
    if (frame_ > lastNamed_ && !full_) {
        // The replay runs to the last frame a line names: restate the frame time there.
        InputCommand c;
        c.frame = frame_;
        c.verb = Verb::FrameTime;
        c.x = frameTime_;
        pending_ += InputScript::Format(c);
        pending_ += '\n';
    }
    Flush();
    // Flush closes the file itself when a write fails, so the handle is tested again to avoid
    // closing it twice.
    if (file_ != nullptr) std::fclose(file_);
    file_ = nullptr;
}

}  // namespace frontend

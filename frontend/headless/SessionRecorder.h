#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "engine/input/VirtualInput.h"
#include "engine/ui/ScreenFocus.h"
#include "frontend/headless/InputScript.h"

namespace frontend {

/// Writes a session played in the window as an input script, while it plays: a `session` head
/// (how it started), then for each frame what the window handed the game before it ran: its
/// frame time, the screen's size, the pointers' presses, moves and releases, the keys' own
/// actions, what was done to the focus (as its watcher), and (as the watcher of the virtual
/// input) every button, axis and pointer position the window set. Replayed headless, the same lines
/// take the same paths, so the run comes out the same. Each frame's lines are on disk before the
/// frame runs.
class SessionRecorder : public engine::InputWatcher, public engine::FocusWatcher {
public:
    SessionRecorder() = default;
    SessionRecorder(const SessionRecorder&) = delete;
    SessionRecorder& operator=(const SessionRecorder&) = delete;
    ~SessionRecorder() override;

    /// Opens `path`, replacing what is there. False with the reason.
    bool Open(const std::string& path, std::string* error);
    /// Writes the head: how the session starts (its `window` the screen's size).
    void Start(const InputSession& session);
    bool IsOpen() const { return file_ != nullptr; }

    /// The input of frame `frame` follows; the frame runs for `frameTime` seconds, on a screen
    /// of `screen` pixels.
    void BeginFrame(std::uint64_t frame, float frameTime, engine::Vec2 screen);
    /// A pointer went down, moved or went up (`verb` Down, Move or Up) at `at`, in the pixels
    /// of a screen of `screen` pixels.
    void Pointer(InputCommand::Verb verb, std::int64_t pointer, engine::Vec2 at,
                 engine::Vec2 screen);
    /// Every pointer let go without a click (the window lost the focus).
    void Cancel();
    /// A key's own action besides the virtual input (`escape`).
    void Key(const char* name);
    /// An on-screen stick or slider set directly (the pad moves them), by object path.
    void Stick(const std::string& path, engine::Vec2 value);
    void Slider(const std::string& path, float value);
    /// A key handed to a screen that waits for one (a key binding), by its code.
    void Typed(int code);

    void ButtonSet(std::string_view name, bool down) override;
    void AxisSet(std::string_view name, float value) override;
    void PointerSet(engine::Vec2 position) override;

    void FocusUpdated() override { Focus("update"); }
    void FocusStepped(engine::FocusStep step) override { Focus(InputScript::FocusWord(step)); }
    void FocusPressed() override { Focus("press"); }
    void FocusBack() override { Focus("back"); }

    /// Puts the frame's lines on disk.
    void Flush();
    /// Names the last frame that ran, so that a replay runs as many, and closes the file.
    void Close();

    /// Bytes a recording may take: what a script may be, less room for its last line.
    static constexpr std::size_t kMaxBytes =
        InputScript::kMaxScriptBytes - InputScript::kMaxLineBytes;

private:
    void Write(const InputCommand& command);
    void Screen(engine::Vec2 screen);
    void Focus(const char* what);

    std::FILE* file_ = nullptr;
    std::string path_;
    std::string pending_;  // this frame's lines, not yet on disk
    std::size_t written_ = 0;
    bool full_ = false;
    std::uint64_t frame_ = 0;
    std::uint64_t lastNamed_ = 0;  // the last frame a line names
    float frameTime_ = 0.0f;
    engine::Vec2 screen_ = engine::UiLayout::kReferenceSize;
};

}  // namespace frontend

#pragma once

#include <cstdint>
#include <istream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/scene/Runtime.h"
#include "engine/ui/Controls.h"
#include "engine/ui/ScreenFocus.h"
#include "engine/ui/ScreenLayout.h"
#include "engine/ui/ScreenPointer.h"

namespace frontend {

/// One line of an input script: in frame `frame` (1 = the first frame), before it runs, do
/// `verb` with its arguments.
struct InputCommand {
    enum class Verb {
        Press,      // press BUTTON            (virtual-input button down)
        Release,    // release BUTTON
        Axis,       // axis NAME VALUE
        Pointer,    // pointer X Y             (pointer position)
        Click,      // click PATH              (a Button)
        Hold,       // hold PATH               (an on-screen input button, pressed)
        Let,        // let PATH                (an on-screen input button, let go)
        Stick,      // stick PATH X Y          (an on-screen joystick)
        Slider,     // slider PATH VALUE
        Drag,       // drag PATH DX DY
        EndDrag,    // enddrag PATH
        TimeScale,  // timescale VALUE         (as the pause dialog would)
        Colour,     // colour PATH R G B       (a colour picker; each component 0 to 1)
        Ads,        // ads OPERATION           (an ads-manager operation, as a bound control)
        Link,       // link PATH NAME          (the link NAME of a link label)
        FrameTime,  // frametime SECONDS       (this frame's time and the following ones')
        Screen,     // window WIDTH HEIGHT     (the screen the pointer presses on, in pixels)
        Down,       // down ID X Y             (a pointer goes down at a screen position)
        Move,       // move ID X Y
        Up,         // up ID X Y
        Cancel,     // cancel                  (every pointer lets go, clicking nothing)
        Key,        // key NAME                (what a key does besides the virtual input)
        Focus,      // focus WHAT              (update, a step, press or back: the keys' focus)
        Type,       // type CODE               (a key, by its code, for a screen waiting for one)
    };
    std::uint64_t frame = 0;
    Verb verb = Verb::Press;
    std::string name;  // button, axis or object path
    std::string text;  // a second word: the link name
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    std::int64_t id = 0;  // the pointer of down, move and up
    int line = 0;
};

/// How a recorded session started, from the `session` lines at the head of its script: what
/// a replay takes instead of the command line's defaults.
struct InputSession {
    std::optional<std::string> scene;
    std::optional<int> level;
    std::optional<std::uint32_t> seed;
    std::optional<std::string> ads;  // house, test or none
    /// The window's size in pixels as the session started (the screen its pointer, focus and
    /// cameras worked on).
    std::optional<engine::Vec2> window;
    /// The bot played through the virtual input and clicks by path (its touch hands are
    /// recorded as the pointer events they made).
    bool autoplay = false;
    bool Empty() const { return !scene && !level && !seed && !ads && !window && !autoplay; }
};

/// What a script's screen verbs reach besides the runtime: the pointer that presses through
/// the hit test, on a screen of `size` pixels, and the frame time the script sets.
struct ScriptScreen {
    engine::ScreenPointer* pointer = nullptr;  // without one, pointer verbs reach nothing
    engine::ScreenFocus* focus = nullptr;      // without one, focus lines reach nothing
    engine::Vec2 size = engine::UiLayout::kReferenceSize;
    /// Whether a `window` line set the size (the runner then sizes its cameras to it).
    bool sized = false;
    std::optional<float> frameTime;
};

/// A parsed script, sorted by frame (lines of one frame keep their order).
class InputScript {
public:
    /// Parses a script. On a malformed line returns false with "line N: reason" in `error`.
    static bool Parse(std::istream& in, InputScript* script, std::string* error);
    static bool ParseFile(const std::string& path, InputScript* script, std::string* error);

    /// Longest line and longest script accepted.
    static constexpr std::size_t kMaxLineBytes = 4096;
    static constexpr std::size_t kMaxScriptBytes = std::size_t{16} << 20;
    /// Distinct controls and reasons Apply logs as not reached; the rest are only counted.
    static constexpr std::size_t kMaxUnreachedReports = 16;

    /// Applies the commands of `frame` to the runtime (before it runs that frame). UI commands
    /// that cannot reach their control change nothing; the first for each control and reason
    /// logs one information line, the rest are counted for ReportUnreached. Pointer, window and
    /// frame-time lines act on `screen` (ignored without one).
    void Apply(engine::Runtime& rt, std::uint64_t frame, ScriptScreen* screen = nullptr);
    /// One command as a script line (no newline), which Parse reads back to the same command:
    /// numbers in their shortest exact form, names with blanks quoted.
    static std::string Format(const InputCommand& command);
    /// The `session` lines at the head of the script.
    const InputSession& Session() const { return session_; }
    /// Whether a line moves or presses the focus: the runner then looks at the screen with its
    /// focus at the start and after each frame, as the window does.
    bool UsesFocus() const { return usesFocus_; }
    /// The word a focus line gives each step, and back.
    static const char* FocusWord(engine::FocusStep step);
    /// The last frame any command names.
    /// Logs how many commands did not reach their control, when more did than were logged;
    /// the runner calls it at the end of the run.
    void ReportUnreached() const;
    /// The commands so far that did not reach their control.
    std::size_t UnreachedCount() const { return unreached_; }
    std::uint64_t LastFrame() const { return commands_.empty() ? 0 : commands_.back().frame; }
    const std::vector<InputCommand>& Commands() const { return commands_; }

private:
    void NoteUnreached(const InputCommand& command, engine::UiResult result);

    std::vector<InputCommand> commands_;
    InputSession session_;
    bool usesFocus_ = false;
    std::size_t next_ = 0;
    std::size_t unreached_ = 0;
    std::set<std::string> reported_;
};

}  // namespace frontend

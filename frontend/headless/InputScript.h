#pragma once

#include <cstdint>
#include <istream>
#include <set>
#include <string>
#include <vector>

#include "engine/scene/Runtime.h"
#include "engine/ui/Controls.h"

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
    };
    std::uint64_t frame = 0;
    Verb verb = Verb::Press;
    std::string name;  // button, axis or object path
    std::string text;  // a second word: the link name
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    int line = 0;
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
    /// logs one information line, the rest are counted for ReportUnreached.
    void Apply(engine::Runtime& rt, std::uint64_t frame);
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
    std::size_t next_ = 0;
    std::size_t unreached_ = 0;
    std::set<std::string> reported_;
};

}  // namespace frontend

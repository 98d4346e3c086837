/*
 * Reads a text script of timed input, plays it into the runtime and can write a command back as a
 * script line. Parse checks every line against the kVerbs table and the limits of its verb, then
 * sorts the commands by frame. Apply is called before each frame and runs the commands that are
 * due, moving one index forward through the list. Commands for named controls report whether they
 * arrived, and NoteUnreached and ReportUnreached log those that did not. Format uses the same
 * table, so both directions share one grammar.
 */
#include "frontend/headless/InputScript.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

#include "content/LevelDialogs.h"
#include "engine/core/Log.h"
#include "engine/files/AtomicFile.h"
#include "engine/input/KeyCodes.h"
#include "engine/input/VirtualInput.h"
#include "engine/ui/ColorPicker.h"
#include "engine/ui/Controls.h"
#include "engine/ui/LinkLabel.h"
#include "game/ads/AdsOperations.h"

namespace frontend {
namespace {

using Verb = InputCommand::Verb;

// The grammar of one command. After the frame number and the word come the name, the text and the
// numbers, in that order, as far as the row asks for them.
struct VerbSpec {
    const char* word;
    Verb verb;
    int numbers;  // numeric arguments after the name
    bool hasName;
    bool hasText = false;  // a second word after the name
};

// Parse looks rows up by word and Format by verb, so a new verb needs a row here as well as a case
// in Apply. No row may ask for more than three numbers, because a command has only x, y and z to
// hold them.
constexpr VerbSpec kVerbs[] = {
    {"press", Verb::Press, 0, true},     {"release", Verb::Release, 0, true},
    {"axis", Verb::Axis, 1, true},       {"pointer", Verb::Pointer, 2, false},
    {"click", Verb::Click, 0, true},     {"hold", Verb::Hold, 0, true},
    {"let", Verb::Let, 0, true},         {"stick", Verb::Stick, 2, true},
    {"slider", Verb::Slider, 1, true},   {"drag", Verb::Drag, 2, true},
    {"enddrag", Verb::EndDrag, 0, true}, {"timescale", Verb::TimeScale, 1, false},
    {"colour", Verb::Colour, 3, true},   {"ads", Verb::Ads, 0, true},
    {"link", Verb::Link, 0, true, true}, {"frametime", Verb::FrameTime, 1, false},
    {"window", Verb::Screen, 2, false},  {"down", Verb::Down, 2, true},
    {"move", Verb::Move, 2, true},       {"up", Verb::Up, 2, true},
    {"cancel", Verb::Cancel, 0, false},  {"key", Verb::Key, 0, true},
    {"focus", Verb::Focus, 0, true},     {"type", Verb::Type, 1, false},
};

// What a focus line does: a step, or (after the steps) a look, a press or going back.
constexpr const char* kFocusWords[] = {"left",     "right",  "up",    "down", "next",
                                       "previous", "update", "press", "back"};
// The first six focus words must stay in the order of engine::FocusStep: Apply casts a word's
// index to a step, and FocusWord uses a step as an index.
constexpr std::size_t kFocusSteps = 6;

// What the window's keys do besides the virtual input, by the name a script gives them.
constexpr const char* kKeys[] = {"escape"};

// The largest window a script's screen may be, as the window's own size option allows.
constexpr float kMaxScreenPixels = 16384.0f;

// Finds the row Format writes a verb with; null when the table has none.
const VerbSpec* SpecOf(Verb verb) {
    for (const VerbSpec& v : kVerbs) {
        if (v.verb == verb) return &v;
    }
    return nullptr;
}

// Without a precision, to_chars writes the shortest text that reads back as the same float, so
// 0.1f is written as 0.1 and a written script replays the exact value. It ignores the locale, so
// the decimal mark stays a point. If the conversion fails, nothing is appended.
void AppendNumber(std::string& out, float value) {
    char buffer[32];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, ec == std::errc() ? end : buffer);
}

// Quotes a word that SplitWords would otherwise cut at a blank or take for a comment: Mouse X is
// written as "Mouse X", while Fire stays bare.
void AppendWord(std::string& out, const std::string& word) {
    const bool quote = word.empty() || word.find_first_of(" \t\r#") != std::string::npos;
    if (quote) out += '"';
    out += word;
    if (quote) out += '"';
}

// Splits a line into words at blanks; a word in double quotes may hold blanks ("Mouse X").
// A '#' outside quotes starts a comment. False, with the reason, for an unclosed or empty quote.
bool SplitWords(const std::string& text, std::vector<std::string>* words, std::string* why) {
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        // The carriage return counts as a blank, so scripts with Windows line ends read the same.
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        if (c == '#') break;
        if (c == '"') {
            const std::size_t close = text.find('"', i + 1);
            if (close == std::string::npos) {
                *why = "a quoted name has no closing quote";
                return false;
            }
            if (close == i + 1) {
                *why = "a quoted name is empty";
                return false;
            }
            // The text between the quotes is taken as it stands; there are no escapes inside it.
            words->push_back(text.substr(i + 1, close - i - 1));
            i = close + 1;
            continue;
        }
        // A bare word also ends at a '#' or a quote, which the next turn of the loop then handles:
        // Fire#now gives the word Fire and a comment, and ab"c d" gives the two words ab and c d.
        const std::size_t end = text.find_first_of(" \t\r#\"", i);
        words->push_back(text.substr(i, end == std::string::npos ? std::string::npos : end - i));
        i = end == std::string::npos ? text.size() : end;
    }
    return true;
}

// The whole word must be a number: 7x stops early and is refused, as are +7, an empty word and a
// value too large for the type. `*out` may already hold the leading digits when this returns
// false, so callers must not use it then.
bool ParseInteger(const std::string& word, long long* out) {
    auto [ptr, ec] = std::from_chars(word.data(), word.data() + word.size(), *out);
    return ec == std::errc() && ptr == word.data() + word.size();
}

// A `session` line: how the recorded session started.
bool ParseFloat(const std::string& word, float* out);

// A screen's size: whole pixels, 1 to 16384 each way.
bool ScreenSize(float width, float height) {
    for (float size : {width, height}) {
        // A fraction differs from its floor, so 1920.5 is refused while 1920 passes.
        if (size < 1.0f || size > kMaxScreenPixels || size != std::floor(size)) return false;
    }
    return true;
}

// Handles the words of one session line, w[0] being "session" itself. Each line sets one field and
// leaves the others alone, so the last line for a key wins.
bool ParseSession(const std::vector<std::string>& w, InputSession* session, std::string* why) {
    // The window takes two values and so has four words; it has to be handled before the
    // three-word check below.
    if (w.size() >= 2 && w[1] == "window") {
        engine::Vec2 size;
        if (w.size() != 4 || !ParseFloat(w[2], &size.x) || !ParseFloat(w[3], &size.y) ||
            !ScreenSize(size.x, size.y)) {
            *why = "the session's window is 1 to 16384 whole pixels each way";
            return false;
        }
        session->window = size;
        return true;
    }
    if (w.size() != 3) {
        *why = "\"session\" takes a key and a value";
        return false;
    }
    const std::string& key = w[1];
    const std::string& value = w[2];
    long long number = 0;
    if (key == "scene") {
        session->scene = value;
    } else if (key == "level") {
        if (!ParseInteger(value, &number) || number < -1 || number > 6) {
            *why = "the session's level runs from -1 to 6, not \"" + value + "\"";
            return false;
        }
        session->level = static_cast<int>(number);
    } else if (key == "seed") {
        // The number is read into a wider type so that the range can be tested before it is
        // narrowed; 4294967296 would otherwise wrap to seed 0.
        if (!ParseInteger(value, &number) || number < 0 || number > 0xffffffffLL) {
            *why =
                "the session's seed is a whole number from 0 to 4294967295, not \"" + value + "\"";
            return false;
        }
        session->seed = static_cast<std::uint32_t>(number);
    } else if (key == "ads") {
        if (value != "house" && value != "test" && value != "none") {
            *why = "the session's ads are house, test or none, not \"" + value + "\"";
            return false;
        }
        session->ads = value;
    } else if (key == "autoplay") {
        if (value != "direct") {
            *why = "the session's autoplay is direct, not \"" + value + "\"";
            return false;
        }
        session->autoplay = true;
    } else {
        *why = "unknown session key \"" + key + "\"";
        return false;
    }
    return true;
}

// As strict as ParseInteger about trailing characters. The finite check is needed because
// from_chars also accepts inf and nan, and the range checks on commands rely on ordinary numbers.
bool ParseFloat(const std::string& word, float* out) {
    const char* begin = word.data();
    const char* end = begin + word.size();
    auto [ptr, ec] = std::from_chars(begin, end, *out);
    return ec == std::errc() && ptr == end && std::isfinite(*out);
}

}  // namespace

// Works on local lists and hands them to `script` only after the last line has passed, so a
// refused script leaves it as it was. `error` is set on failure only.
bool InputScript::Parse(std::istream& in, InputScript* script, std::string* error) {
    std::vector<InputCommand> commands;
    InputSession session;
    std::string text;
    int lineNo = 0;
    std::size_t scriptBytes = 0;
    // Uses lineNo as it stands at the time of the call, so it names the line being read. The
    // reason may quote words of the script, which is why it goes through Printable.
    auto fail = [&](const std::string& why) {
        *error = "line " + std::to_string(lineNo) + ": " + engine::Printable(why);
        return false;
    };
    // The longest line and the terminating zero getline stores: a longer line fills it and
    // fails. The stream is read a bounded line at a time, so an endless line or stream never
    // grows memory.
    std::vector<char> buffer(kMaxLineBytes + 1);
    for (;;) {
        in.getline(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        const std::streamsize got = in.gcount();
        // Nothing was read and the stream has ended, so the last line had its newline. An empty
        // line is different: its newline counts, and `got` is 1.
        if (got == 0 && in.eof()) break;
        ++lineNo;
        if (in.fail() && !in.eof()) {
            // A stream error is not a long line; it leaves the loop and is reported after it.
            if (in.bad()) break;
            return fail("longer than " + std::to_string(kMaxLineBytes) + " bytes");
        }
        // `got` includes the newline, so blank lines and comments count towards the limit as well.
        scriptBytes += static_cast<std::size_t>(got);
        if (scriptBytes > kMaxScriptBytes) {
            return fail("the script is longer than " + std::to_string(kMaxScriptBytes) + " bytes");
        }
        // What getline stored: all it took but the newline, which a line ended by the end of
        // the stream lacks.
        text.assign(buffer.data(), static_cast<std::size_t>(got) - (in.eof() ? 0 : 1));
        // A zero byte would end the line for every reader that takes it as a C string; no
        // command holds one.
        if (text.find('\0') != std::string::npos) return fail("holds a zero byte");
        std::vector<std::string> w;
        if (std::string why; !SplitWords(text, &w, &why)) return fail(why);
        // Blank lines and lines with only a comment end here, but they have been counted, so later
        // error messages still give the right line.
        if (w.empty()) {
            if (in.eof()) break;
            continue;
        }

        if (w[0] == "session") {
            if (!commands.empty()) return fail("a session line comes before the first command");
            if (std::string why; !ParseSession(w, &session, &why)) return fail(why);
            if (in.eof()) break;
            continue;
        }

        InputCommand cmd;
        cmd.line = lineNo;
        unsigned long long frame = 0;
        auto [ptr, ec] = std::from_chars(w[0].data(), w[0].data() + w[0].size(), frame);
        // Frames are counted from 1, as in RunHeadless. The unsigned type makes from_chars refuse
        // a minus sign, and the pointer check refuses something like 12press.
        if (ec != std::errc() || ptr != w[0].data() + w[0].size() || frame == 0) {
            return fail("expected a frame number of 1 or more, got \"" + w[0] + "\"");
        }
        cmd.frame = frame;
        if (w.size() < 2) return fail("missing a command after the frame number");
        const VerbSpec* found = nullptr;
        for (const VerbSpec& v : kVerbs) {
            if (w[1] == v.word) found = &v;
        }
        if (found == nullptr) return fail("unknown command \"" + w[1] + "\"");
        cmd.verb = found->verb;
        // Counts the frame and the command word too: stick takes a name and two numbers, so 2 + 1
        // + 0 + 2 = 5 words, as in 30 stick Move 0.5 -1. The message takes the 2 off again and
        // speaks of 3 arguments.
        const std::size_t want =
            2 + (found->hasName ? 1 : 0) + (found->hasText ? 1 : 0) + found->numbers;
        if (w.size() != want) {
            return fail("\"" + w[1] + "\" takes " + std::to_string(want - 2) +
                        " argument(s), got " + std::to_string(w.size() - 2));
        }
        std::size_t at = 2;
        if (found->hasName) cmd.name = w[at++];
        if (found->hasText) cmd.text = w[at++];
        // The numbers fill x, y and z in the order they are written; the unused ones keep their
        // defaults.
        float* numbers[] = {&cmd.x, &cmd.y, &cmd.z};
        for (int i = 0; i < found->numbers; ++i, ++at) {
            if (!ParseFloat(w[at], numbers[i])) return fail("not a number: \"" + w[at] + "\"");
        }
        const bool pointerEvent =
            cmd.verb == Verb::Down || cmd.verb == Verb::Move || cmd.verb == Verb::Up;
        if (pointerEvent) {
            // For these verbs the name is the pointer's id. It may be negative, since
            // ScreenPointer uses -1 for the mouse: 40 down -1 960 540 presses the mouse at (960,
            // 540).
            long long id = 0;
            if (!ParseInteger(cmd.name, &id)) {
                return fail("a pointer is a whole number, not \"" + cmd.name + "\"");
            }
            cmd.id = id;
            const float limit = engine::VirtualInput::kMaxPointerPosition;
            if (std::abs(cmd.x) > limit || std::abs(cmd.y) > limit) {
                return fail("pointer positions run to +-1000000 pixels");
            }
        }
        // RunHeadless checks the frame time from its options but uses the script's value directly,
        // so a bad one has to be refused here.
        if (cmd.verb == Verb::FrameTime && !(cmd.x > 0.0f && cmd.x <= 1.0f)) {
            return fail("a frame time is above 0 and at most 1 second");
        }
        if (cmd.verb == Verb::Screen && !ScreenSize(cmd.x, cmd.y)) {
            return fail("a window is 1 to 16384 whole pixels each way");
        }
        // With unknown words refused here, Apply can count on finding the word in the table.
        if (cmd.verb == Verb::Focus && std::find(std::begin(kFocusWords), std::end(kFocusWords),
                                                 cmd.name) == std::end(kFocusWords)) {
            return fail("no focus action named \"" + cmd.name + "\"");
        }
        if (cmd.verb == Verb::Key &&
            std::find(std::begin(kKeys), std::end(kKeys), cmd.name) == std::end(kKeys)) {
            return fail("no key named \"" + cmd.name + "\"");
        }
        if (cmd.verb == Verb::Type) {
            // The code was read as a float. Its range is tested before the cast because converting
            // a float that does not fit an int is undefined; fractions and codes outside 0 to 255
            // become 0 for the check below.
            const bool whole = cmd.x >= 0.0f && cmd.x <= 255.0f && cmd.x == std::floor(cmd.x);
            const int code = whole ? static_cast<int>(cmd.x) : 0;
            // Escape is named separately so that a script may type it whatever Bindable says of
            // it.
            if (!engine::keys::Bindable(code) && code != engine::keys::kEscape) {
                // `at` has moved past the last number, so at - 1 is the code as the script spelled
                // it.
                return fail("no key has the code " + w[at - 1]);
            }
        }
        if (cmd.verb == Verb::TimeScale && cmd.x < 0.0f) return fail("negative time scale");
        if (cmd.verb == Verb::Colour) {
            for (float c : {cmd.x, cmd.y, cmd.z}) {
                if (c < 0.0f || c > 1.0f) return fail("colour components run from 0 to 1");
            }
        }
        // Apply calls the operation it finds by this name without testing for null, so unknown
        // names must stop here.
        if (cmd.verb == Verb::Ads && game::FindAdsOperation(cmd.name) == nullptr) {
            return fail("no ads operation named \"" + cmd.name + "\"");
        }
        commands.push_back(std::move(cmd));
        if (in.eof()) break;
    }
    if (in.bad()) {
        *error = "cannot read the script";
        return false;
    }
    // Apply stops at the first command of a later frame, so the list must be in frame order. The
    // sort is stable because commands of one frame must run as written: lines for frames 5, 3 and
    // 5 become 3, then the first 5, then the second.
    std::stable_sort(
        commands.begin(), commands.end(),
        [](const InputCommand& a, const InputCommand& b) { return a.frame < b.frame; });
    // RunHeadless asks for this to decide whether to set up a ScreenFocus. It has to be worked out
    // before the commands are moved away below.
    const bool usesFocus = std::any_of(commands.begin(), commands.end(),
                                       [](const InputCommand& c) { return c.verb == Verb::Focus; });
    script->commands_ = std::move(commands);
    script->session_ = std::move(session);
    script->usesFocus_ = usesFocus;
    // Starts the playback at the first command.
    script->next_ = 0;
    return true;
}

bool InputScript::ParseFile(const std::string& path, InputScript* script, std::string* error) {
    // Read as a whole regular file of bounded size: a pipe or a device such as /dev/zero is
    // refused at once instead of being read without end.
    std::vector<std::uint8_t> bytes;
    std::string why;
    // On success the bytes go through the same Parse as any stream, so a file and a stream obey
    // the same rules. A parse error gets the path in front: path, line, reason.
    switch (engine::ReadWholeFile(path, kMaxScriptBytes, bytes, why)) {
        case engine::FileReadStatus::Missing:
            *error = "cannot open " + engine::Printable(path) + ": no such file";
            return false;
        case engine::FileReadStatus::Failed:
            *error = "cannot read " + engine::Printable(path) + ": " + why;
            return false;
        case engine::FileReadStatus::Read:
            break;
    }
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    if (!Parse(in, script, error)) {
        *error = engine::Printable(path) + ": " + *error;
        return false;
    }
    return true;
}

// The reverse of the cast in Apply: gives the script word for a focus step.
const char* InputScript::FocusWord(engine::FocusStep step) {
    return kFocusWords[static_cast<std::size_t>(step)];
}

// Writes the line Parse would read as this command, without a newline: frame 12, stick, the name
// Move, 0.5 and -1 give 12 stick Move 0.5 -1.
std::string InputScript::Format(const InputCommand& command) {
    const VerbSpec* spec = SpecOf(command.verb);
    std::string line = std::to_string(command.frame);
    line += ' ';
    line += spec->word;
    const bool pointerEvent =
        command.verb == Verb::Down || command.verb == Verb::Move || command.verb == Verb::Up;
    // A pointer event is written from its numeric id, so a command built in code needs no name for
    // it.
    if (pointerEvent) {
        line += ' ';
        line += std::to_string(command.id);
    } else if (spec->hasName) {
        line += ' ';
        AppendWord(line, command.name);
    }
    if (spec->hasText) {
        line += ' ';
        AppendWord(line, command.text);
    }
    const float numbers[] = {command.x, command.y, command.z};
    // Writes just the numbers the verb takes; a slider's unused y and z stay out of the line.
    for (int i = 0; i < spec->numbers; ++i) {
        line += ' ';
        AppendNumber(line, numbers[i]);
    }
    return line;
}

// Runs the commands due by `frame`, each once. Call it with rising frame numbers: if frames were
// left out, their commands run late but in order. `screen` may be null, and the commands that need
// it then do nothing.
void InputScript::Apply(engine::Runtime& rt, std::uint64_t frame, ScriptScreen* screen) {
    engine::VirtualInput& input = rt.Input();
    while (next_ < commands_.size() && commands_[next_].frame <= frame) {
        const InputCommand& c = commands_[next_++];
        // Stays Done for verbs that have no result to give, so they are never counted as
        // unreached.
        engine::UiResult r = engine::UiResult::Done;
        switch (c.verb) {
            case Verb::Press:
                input.SetButton(c.name, true);
                break;
            case Verb::Release:
                input.SetButton(c.name, false);
                break;
            case Verb::Axis:
                input.SetAxis(c.name, c.x);
                break;
            case Verb::Pointer:
                input.SetPointerPosition({c.x, c.y});
                break;
            case Verb::Click:
                r = engine::UiEvents::PointerClick(rt, c.name);
                break;
            case Verb::Hold:
                r = engine::UiEvents::Press(rt, c.name, true);
                break;
            case Verb::Let:
                r = engine::UiEvents::Press(rt, c.name, false);
                break;
            case Verb::Stick:
                r = engine::UiEvents::Stick(rt, c.name, {c.x, c.y});
                break;
            case Verb::Slider:
                r = engine::UiEvents::SetSlider(rt, c.name, c.x);
                break;
            case Verb::Drag:
                // The script's two numbers fill the event's second part; the first is where the
                // virtual input has the pointer at that moment.
                r = engine::UiEvents::Drag(rt, c.name,
                                           engine::DragEvent{input.PointerPosition(), {c.x, c.y}});
                break;
            case Verb::EndDrag:
                r = engine::UiEvents::EndDrag(rt, c.name,
                                              engine::DragEvent{input.PointerPosition(), {0, 0}});
                break;
            case Verb::TimeScale:
                rt.SetTimeScale(c.x);
                break;
            case Verb::Colour:
                // The script gives three components, so the colour is always set fully opaque.
                r = engine::SetPickerColor(rt, c.name, engine::Vec4(c.x, c.y, c.z, 1.0f));
                break;
            case Verb::Ads:
                // The operations need a live ads manager; without one the command counts as not
                // found.
                if (game::AdsManagerAR* ads = game::AdsManagerAR::Instance()) {
                    (ads->*game::FindAdsOperation(c.name))();
                } else {
                    r = engine::UiResult::NotFound;
                }
                break;
            case Verb::Link:
                r = engine::ClickLink(rt, c.name, c.text);
                break;
            case Verb::FrameTime:
                // Holds for this frame and the following ones until another such line, because
                // RunHeadless reads it after Apply on every frame.
                if (screen != nullptr) screen->frameTime = c.x;
                break;
            case Verb::Screen:
                if (screen != nullptr) {
                    // Later pointer and focus commands of the same frame already use the new size.
                    screen->size = {c.x, c.y};
                    screen->sized = true;
                }
                break;
            case Verb::Down:
            case Verb::Move:
            case Verb::Up:
            case Verb::Cancel: {
                // With no screen or pointer to act on, the event is dropped without being reported
                // as unreached.
                if (screen == nullptr || screen->pointer == nullptr) break;
                // The layout is built from the current size for each event, since a window command
                // may have changed it in between.
                const engine::UiLayout layout(screen->size);
                engine::ScreenPointer& pointer = *screen->pointer;
                const engine::Vec2 at(c.x, c.y);
                if (c.verb == Verb::Down) pointer.Down(rt, layout, c.id, at);
                if (c.verb == Verb::Move) pointer.Move(rt, layout, c.id, at);
                if (c.verb == Verb::Up) pointer.Up(rt, layout, c.id, at);
                // Lets go of every pointer, so the command carries no id or position.
                if (c.verb == Verb::Cancel) pointer.ReleaseAll(rt, layout);
                break;
            }
            case Verb::Key:
                // The name is not looked at because Parse accepts a single key, escape.
                content::PauseFromKey(rt);
                break;
            case Verb::Type:
                input.TypeKey(static_cast<int>(c.x));
                break;
            case Verb::Focus: {
                // RunHeadless sets the focus only for scripts with a focus command; without it the
                // command does nothing.
                if (screen == nullptr || screen->focus == nullptr) break;
                engine::ScreenFocus& focus = *screen->focus;
                const engine::UiLayout layout(screen->size);
                const auto at = static_cast<std::size_t>(
                    std::find(std::begin(kFocusWords), std::end(kFocusWords), c.name) -
                    std::begin(kFocusWords));
                // Indexes 0 to 5 are steps, so "down" at index 3 becomes the step with value 3.
                // The words after them are told apart by name, and "back" is what remains for the
                // last branch.
                if (at < kFocusSteps) {
                    focus.Step(layout, static_cast<engine::FocusStep>(at));
                } else if (c.name == "update") {
                    focus.Update(rt, layout);
                } else if (c.name == "press") {
                    focus.Press(rt);
                } else {
                    focus.Back(rt);
                }
                break;
            }
        }
        if (r != engine::UiResult::Done) NoteUnreached(c, r);
    }
}

void InputScript::NoteUnreached(const InputCommand& command, engine::UiResult result) {
    // Counted before the early return below, so that ReportUnreached knows the full number even
    // when a line is not logged.
    ++unreached_;
    // Each control and reason is logged once, and only so many of them: a script of clicks on
    // paths that do not exist must not fill the log.
    const std::string key = command.name + '\n' + engine::ToString(result);
    // The size is tested first, so once the limit is reached nothing more is stored. Three clicks
    // on one missing path leave a count of 3, one stored key and one log line.
    if (reported_.size() >= kMaxUnreachedReports || !reported_.insert(key).second) return;
    engine::Log::Info("input line " + std::to_string(command.line) + ": " + command.name +
                      " not reached: " + engine::ToString(result));
}

void InputScript::ReportUnreached() const {
    std::size_t logged = reported_.size();
    // Says nothing when every unreached command already has its own log line. With a count of 3
    // and one line logged, it reports 3 commands.
    if (unreached_ <= logged) return;
    engine::Log::Info("input script: " + std::to_string(unreached_) +
                      " commands did not reach their control; the first of each control and "
                      "reason is logged above");
}

}  // namespace frontend

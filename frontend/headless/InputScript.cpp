#include "frontend/headless/InputScript.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/input/VirtualInput.h"
#include "engine/ui/ColorPicker.h"
#include "engine/ui/Controls.h"
#include "engine/ui/LinkLabel.h"
#include "game/ads/AdsOperations.h"

namespace frontend {
namespace {

using Verb = InputCommand::Verb;

struct VerbSpec {
    const char* word;
    Verb verb;
    int numbers;  // numeric arguments after the name
    bool hasName;
    bool hasText = false;  // a second word after the name
};

constexpr VerbSpec kVerbs[] = {
    {"press", Verb::Press, 0, true},     {"release", Verb::Release, 0, true},
    {"axis", Verb::Axis, 1, true},       {"pointer", Verb::Pointer, 2, false},
    {"click", Verb::Click, 0, true},     {"hold", Verb::Hold, 0, true},
    {"let", Verb::Let, 0, true},         {"stick", Verb::Stick, 2, true},
    {"slider", Verb::Slider, 1, true},   {"drag", Verb::Drag, 2, true},
    {"enddrag", Verb::EndDrag, 0, true}, {"timescale", Verb::TimeScale, 1, false},
    {"colour", Verb::Colour, 3, true},   {"ads", Verb::Ads, 0, true},
    {"link", Verb::Link, 0, true, true},
};

bool ParseFloat(const std::string& word, float* out) {
    const char* begin = word.data();
    const char* end = begin + word.size();
    auto [ptr, ec] = std::from_chars(begin, end, *out);
    return ec == std::errc() && ptr == end && std::isfinite(*out);
}

}  // namespace

bool InputScript::Parse(std::istream& in, InputScript* script, std::string* error) {
    std::vector<InputCommand> commands;
    std::string text;
    int lineNo = 0;
    auto fail = [&](const std::string& why) {
        *error = "line " + std::to_string(lineNo) + ": " + why;
        return false;
    };
    while (std::getline(in, text)) {
        ++lineNo;
        if (std::size_t hash = text.find('#'); hash != std::string::npos) text.resize(hash);
        std::istringstream words(text);
        std::vector<std::string> w;
        for (std::string s; words >> s;) w.push_back(s);
        if (w.empty()) continue;

        InputCommand cmd;
        cmd.line = lineNo;
        unsigned long long frame = 0;
        auto [ptr, ec] = std::from_chars(w[0].data(), w[0].data() + w[0].size(), frame);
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
        const std::size_t want =
            2 + (found->hasName ? 1 : 0) + (found->hasText ? 1 : 0) + found->numbers;
        if (w.size() != want) {
            return fail("\"" + w[1] + "\" takes " + std::to_string(want - 2) +
                        " argument(s), got " + std::to_string(w.size() - 2));
        }
        std::size_t at = 2;
        if (found->hasName) cmd.name = w[at++];
        if (found->hasText) cmd.text = w[at++];
        float* numbers[] = {&cmd.x, &cmd.y, &cmd.z};
        for (int i = 0; i < found->numbers; ++i, ++at) {
            if (!ParseFloat(w[at], numbers[i])) return fail("not a number: \"" + w[at] + "\"");
        }
        if (cmd.verb == Verb::TimeScale && cmd.x < 0.0f) return fail("negative time scale");
        if (cmd.verb == Verb::Colour) {
            for (float c : {cmd.x, cmd.y, cmd.z}) {
                if (c < 0.0f || c > 1.0f) return fail("colour components run from 0 to 1");
            }
        }
        if (cmd.verb == Verb::Ads && game::FindAdsOperation(cmd.name) == nullptr) {
            return fail("no ads operation named \"" + cmd.name + "\"");
        }
        commands.push_back(std::move(cmd));
    }
    if (in.bad()) {
        *error = "cannot read the script";
        return false;
    }
    std::stable_sort(
        commands.begin(), commands.end(),
        [](const InputCommand& a, const InputCommand& b) { return a.frame < b.frame; });
    script->commands_ = std::move(commands);
    script->next_ = 0;
    return true;
}

bool InputScript::ParseFile(const std::string& path, InputScript* script, std::string* error) {
    std::ifstream in(path);
    if (!in) {
        *error = "cannot open " + path;
        return false;
    }
    if (!Parse(in, script, error)) {
        *error = path + ": " + *error;
        return false;
    }
    return true;
}

void InputScript::Apply(engine::Runtime& rt, std::uint64_t frame) {
    engine::VirtualInput& input = rt.Input();
    while (next_ < commands_.size() && commands_[next_].frame <= frame) {
        const InputCommand& c = commands_[next_++];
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
                r = engine::UiEvents::Click(rt, c.name);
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
                r = engine::SetPickerColor(rt, c.name, engine::Vec4(c.x, c.y, c.z, 1.0f));
                break;
            case Verb::Ads:
                if (game::AdsManagerAR* ads = game::AdsManagerAR::Instance()) {
                    (ads->*game::FindAdsOperation(c.name))();
                } else {
                    r = engine::UiResult::NotFound;
                }
                break;
            case Verb::Link:
                r = engine::ClickLink(rt, c.name, c.text);
                break;
        }
        if (r != engine::UiResult::Done) {
            engine::Log::Info("input line " + std::to_string(c.line) + ": " + c.name +
                              " not reached: " + engine::ToString(r));
        }
    }
}

}  // namespace frontend

/*
 * Turns a label's markup into runs of plain and linked text, lays them out as boxes around the
 * label's centre, and finds and raises link clicks. Layout, LinkAt and ClickLink parse the text
 * anew on each call, so nothing needs refreshing when it changes. Boxes name their run by index,
 * which fits any other parse of the same text. Widths come from one measure shared by all labels,
 * or from an estimate while none is set.
 */
#include "engine/ui/LinkLabel.h"

#include <algorithm>

#include "engine/scene/Runtime.h"

namespace engine {
namespace {

LinkLabel::TextMeasure gMeasure = nullptr;
// Handed back to the measure on each call, so it has to stay valid for as long as that measure
// uses it.
const void* gMeasureContext = nullptr;

// Close to the average advance of a proportional sans font, as a fraction of its size.
constexpr float kAverageAdvance = 0.5f;
constexpr float kLineHeight = 1.2f;

// Joins text to the last run when the link is the same, so two touching links of one name become a
// single run. An empty link means plain text.
void Append(std::vector<LinkLabel::Run>& runs, std::string_view text, std::string_view link) {
    if (text.empty()) return;
    if (!runs.empty() && runs.back().link == link) {
        runs.back().text.append(text);
    } else {
        runs.push_back({std::string(text), std::string(link)});
    }
}

}  // namespace

// Reads link after link and stops at the first malformed one; links before it are kept, and
// everything from there on becomes plain text, tags included. "See ", a link named terms around
// "rules", then "." gives three runs.
std::vector<LinkLabel::Run> LinkLabel::Parse(std::string_view markup) {
    static constexpr std::string_view kOpen = "<link=\"";
    static constexpr std::string_view kClose = "</link>";
    std::vector<Run> runs;
    std::size_t at = 0;
    while (at < markup.size()) {
        const std::size_t open = markup.find(kOpen, at);
        if (open == std::string_view::npos) break;
        const std::size_t nameStart = open + kOpen.size();
        const std::size_t nameEnd = markup.find("\">", nameStart);
        // A missing name end is carried into close, so the one test below catches both an unended
        // name and an unclosed link. An empty name fails as well, since it could not be told from
        // plain text.
        const std::size_t close =
            nameEnd == std::string_view::npos ? nameEnd : markup.find(kClose, nameEnd + 2);
        if (close == std::string_view::npos || nameEnd == nameStart) break;
        const std::string_view name = markup.substr(nameStart, nameEnd - nameStart);
        const std::string_view shown = markup.substr(nameEnd + 2, close - nameEnd - 2);
        // A tag inside a link or a quote in its name is not markup we write: plain text.
        if (name.find('"') != std::string_view::npos || shown.find('<') != std::string_view::npos) {
            break;
        }
        Append(runs, markup.substr(at, open - at), "");
        Append(runs, shown, name);
        // Moves on only after a whole link, so a break above leaves the failed tag and the text
        // before it to the final Append.
        at = close + kClose.size();
    }
    Append(runs, markup.substr(std::min(at, markup.size())), "");
    return runs;
}

void LinkLabel::SetTextMeasure(TextMeasure measure, const void* context) {
    gMeasure = measure;
    gMeasureContext = context;
}

float LinkLabel::MeasureText(std::string_view text, float fontSize) {
    if (gMeasure != nullptr) return gMeasure(gMeasureContext, text, fontSize);
    // Counts bytes, not characters: 10 bytes at size 24 give 120, and a UTF-8 letter of two bytes
    // counts twice.
    return static_cast<float>(text.size()) * fontSize * kAverageAdvance;
}

std::vector<LinkLabel::Box> LinkLabel::Layout() const {
    struct Piece {
        std::size_t run;
        std::string text;
        float width;
    };
    const std::vector<Run> runs = Parse(text);
    // A very narrow rectangle still gets lines four font sizes wide, 96 at size 24.
    const float maxWidth = std::max(rect.size.x, fontSize * 4.0f);
    const float space = MeasureText(" ", fontSize);

    // Words in reading order, each remembering its run, wrapped greedily into lines.
    std::vector<std::vector<Piece>> lines(1);
    float lineWidth = 0.0f;
    for (std::size_t r = 0; r < runs.size(); ++r) {
        const std::string& t = runs[r].text;
        std::size_t start = 0;
        while (start < t.size()) {
            if (t[start] == '\n') {
                // A line opens even when the last is empty, so two breaks in a row leave a blank
                // line that takes up height.
                lines.emplace_back();
                lineWidth = 0.0f;
                ++start;
                continue;
            }
            if (t[start] == ' ') {
                // Spaces at the start of a line are dropped, after a wrap as well as at the
                // beginning of the text.
                if (!lines.back().empty()) {
                    lines.back().push_back({r, " ", space});
                    lineWidth += space;
                }
                ++start;
                continue;
            }
            std::size_t end = t.find_first_of(" \n", start);
            if (end == std::string::npos) end = t.size();
            Piece word{r, t.substr(start, end - start), 0.0f};
            word.width = MeasureText(word.text, fontSize);
            // A word wider than the limit is not split; it gets a line to itself and overhangs.
            // Words also end where a run ends, so a full stop right after a link can wrap to the
            // next line.
            if (lineWidth + word.width > maxWidth && !lines.back().empty()) {
                while (!lines.back().empty() && lines.back().back().text == " ") {
                    lineWidth -= lines.back().back().width;
                    lines.back().pop_back();
                }
                lines.emplace_back();
                lineWidth = 0.0f;
            }
            lineWidth += word.width;
            lines.back().push_back(std::move(word));
            start = end;
        }
    }

    std::vector<Box> boxes;
    const float lineHeight = fontSize * kLineHeight;
    // The block is centred on y = 0 with y up: two lines at size 20 are 24 high each, so top is 24
    // and they span 24 to 0 and 0 to -24.
    const float top = lineHeight * static_cast<float>(lines.size()) * 0.5f;
    for (std::size_t l = 0; l < lines.size(); ++l) {
        // Wrapping trims only the lines it ends itself; the last line and those ended by a newline
        // may still have trailing spaces, which would pull the centred text to the left.
        std::vector<Piece>& line = lines[l];
        while (!line.empty() && line.back().text == " ") line.pop_back();
        float width = 0.0f;
        for (const Piece& p : line) width += p.width;
        float x = -width * 0.5f;
        const float yMax = top - lineHeight * static_cast<float>(l);
        for (const Piece& p : line) {
            // Neighbouring pieces of one run become one box, spaces included.
            if (!boxes.empty() && boxes.back().run == p.run && boxes.back().max.y == yMax &&
                boxes.back().max.x == x) {
                boxes.back().max.x += p.width;
                boxes.back().text += p.text;
            } else {
                boxes.push_back({{x, yMax - lineHeight}, {x + p.width, yMax}, p.run, p.text});
            }
            // Grows by the same width as the box's max.x, so the two stay exactly equal and the
            // comparison above can join the next piece.
            x += p.width;
        }
    }
    return boxes;
}

std::string LinkLabel::LinkAt(Vec2 local) const {
    const std::vector<Run> runs = Parse(text);
    // Layout parses the same text, so b.run is a valid index into runs. Edges count as inside; on
    // an edge shared by two links the earlier box wins.
    for (const Box& b : Layout()) {
        if (runs[b.run].link.empty()) continue;
        if (local.x >= b.min.x && local.x <= b.max.x && local.y >= b.min.y && local.y <= b.max.y) {
            return runs[b.run].link;
        }
    }
    return {};
}

bool LinkLabel::ClickLink(std::string_view name) {
    for (const Run& r : Parse(text)) {
        // Plain runs are skipped, so an empty name matches nothing. The first match ends the
        // search: two links of one name raise a single click.
        if (!r.link.empty() && r.link == name) {
            const std::string clicked(name);
            onLinkClick.RaiseFrom(*this, clicked);
            return true;
        }
    }
    return false;
}

UiResult ClickLink(Runtime& rt, std::string_view path, std::string_view name) {
    SceneObject* o = rt.FindPath(path);
    if (o == nullptr) return UiResult::NotFound;
    auto* label = o->GetComponent<LinkLabel>();
    if (label == nullptr) return UiResult::NoControl;
    if (!label->IsActiveAndEnabled()) return UiResult::Inactive;
    const UiResult reach = UiEvents::Reachable(*o);
    if (reach != UiResult::Done) return reach;
    // A label without a link of that name answers NoControl, the same as an object without a
    // label.
    return label->ClickLink(name) ? UiResult::Done : UiResult::NoControl;
}

}  // namespace engine

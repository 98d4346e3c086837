#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Listener.h"
#include "engine/ui/Controls.h"

namespace engine {

/// A text label whose markup holds clickable links: `<link="name">shown text</link>` marks
/// "shown text" as the link "name"; everything else is plain text. A click on a link's text
/// raises onLinkClick with the link's name. The window draws it and hit-tests the pointer with
/// the same layout; headless runs click a link by its name.
class LinkLabel : public UIControl {
public:
    /// One piece of the parsed markup: plain text (empty link) or the shown text of a link.
    struct Run {
        /// The text as shown.
        std::string text;
        /// The link's name; empty for plain text.
        std::string link;
    };
    /// Where a piece of one run lies, in reference pixels from the centre of the label's
    /// rectangle (y up).
    struct Box {
        /// Lower-left and upper-right corners.
        Vec2 min{0, 0};
        Vec2 max{0, 0};
        /// Index of the run in Parse's result.
        std::size_t run = 0;
        /// The piece of the run's text in this box.
        std::string text;
    };
    /// Width of `text` at `fontSize` reference pixels; the window sets its font's measure.
    using TextMeasure = float (*)(const void* context, std::string_view text, float fontSize);

    /// The markup.
    std::string text;
    /// Height of the text in reference pixels.
    float fontSize = 24.0f;
    /// Raised with the clicked link's name. Room for one listener is made with the label, so
    /// the one that starts with the scene's dialogs is added on a frame of play without
    /// allocating.
    ListenerList<const std::string&> onLinkClick = [] {
        ListenerList<const std::string&> list;
        list.Reserve(1);
        return list;
    }();

    /// The markup split into runs. Malformed markup reads as plain text from where it fails.
    static std::vector<Run> Parse(std::string_view markup);
    /// The runs of `text`, laid out in word-wrapped lines, each line centred in the rectangle.
    std::vector<Box> Layout() const;
    /// The name of the link whose text lies under `local` (reference pixels from the centre of
    /// the rectangle, y up), or an empty string.
    std::string LinkAt(Vec2 local) const;
    /// Raises onLinkClick with `name` when the markup holds a link of that name.
    bool ClickLink(std::string_view name);

    /// How every link label measures text from now on; null goes back to the built-in average
    /// advance (headless runs and tests).
    static void SetTextMeasure(TextMeasure measure, const void* context);
    /// Width of `text` at `fontSize` with the measure in use.
    static float MeasureText(std::string_view text, float fontSize);
};

/// Clicks the link `name` of the link label at `path`, obeying active flags and panel groups as
/// other clicks do. A name the markup does not hold gives NoControl.
UiResult ClickLink(Runtime& rt, std::string_view path, std::string_view name);

}  // namespace engine

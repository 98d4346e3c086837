#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/LinkLabel.h"
#include "tests/support/SceneFixture.h"

namespace {

using engine::LinkLabel;
using engine::UiResult;
using engine::Vec2;

TEST(LinkLabelMarkup, SplitsPlainTextAndLinks) {
    struct Case {
        const char* markup;
        std::vector<std::pair<std::string, std::string>> runs;  // text, link
    };
    const Case cases[] = {
        {"plain only", {{"plain only", ""}}},
        {"<link=\"a\">A</link>", {{"A", "a"}}},
        {"see <link=\"store\">the store</link> or <link=\"help\">help</link>.",
         {{"see ", ""}, {"the store", "store"}, {" or ", ""}, {"help", "help"}, {".", ""}}},
        // Broken markup stays readable as plain text from where it breaks.
        {"x <link=\"a\">unclosed", {{"x <link=\"a\">unclosed", ""}}},
        {"<link=\"\">no name</link>", {{"<link=\"\">no name</link>", ""}}},
        {"<link=\"a\">A</link><link=\"b", {{"A", "a"}, {"<link=\"b", ""}}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.markup);
        std::vector<std::pair<std::string, std::string>> got;
        for (const LinkLabel::Run& r : LinkLabel::Parse(c.markup)) got.emplace_back(r.text, r.link);
        EXPECT_EQ(got, c.runs);
    }
}

class LinkLabelScene : public testing_support::SceneFixture {
protected:
    // A 400 by 100 label at 20 reference pixels: 10 pixels a character headless.
    LinkLabel& Make(const std::string& markup) {
        LinkLabel* label = nullptr;
        Build([&](engine::Runtime& rt) {
            auto& canvas = rt.CreateObject("Canvas");
            canvas.AddComponent<engine::PanelGroup>();
            label = &rt.CreateObject("Links", &canvas).AddComponent<LinkLabel>();
        });
        label->text = markup;
        label->fontSize = 20.0f;
        label->rect.size = {400, 100};
        return *label;
    }
};

TEST_F(LinkLabelScene, HitTestFindsTheLinkUnderThePoint) {
    // "go to store now": 15 characters, 150 pixels wide, centred: x from -75 to 75, one line
    // 24 pixels high from y -12 to 12. "store" is characters 6 to 10: x -15 to 35.
    LinkLabel& label = Make("go to <link=\"store\">store</link> now");
    struct Case {
        Vec2 at;
        const char* link;
    };
    const Case cases[] = {
        {{10, 0}, "store"}, {{-14, 11}, "store"}, {{34, -11}, "store"},
        {{-16, 0}, ""},     {{36, 0}, ""},        {{10, 13}, ""},
        {{10, -13}, ""},    {{-70, 0}, ""},       {{300, 0}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.at.x) + "," + std::to_string(c.at.y));
        EXPECT_EQ(label.LinkAt(c.at), c.link);
    }
}

TEST_F(LinkLabelScene, WrappedLinkIsHitOnBothLines) {
    // 30 characters a line at most: "aaaa bbbb cccc dddd" then "eeee": the link "x" spans
    // "dddd eeee" and so ends one line and starts the next.
    LinkLabel& label = Make("aaaa bbbb cccc <link=\"x\">dddd eeee</link>");
    label.rect.size = {200, 100};
    const std::vector<LinkLabel::Box> boxes = label.Layout();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[1].text, "dddd");
    EXPECT_EQ(boxes[2].text, "eeee");
    // Line 1 is 190 pixels wide (x -95 to 95), line 2 40 pixels (x -20 to 20); 24 high each.
    EXPECT_EQ(label.LinkAt({80, 12}), "x");
    EXPECT_EQ(label.LinkAt({0, -12}), "x");
    EXPECT_EQ(label.LinkAt({-80, 12}), "");
}

TEST_F(LinkLabelScene, ClickByNameReachesListenersOnlyWhenTheLabelCanBeReached) {
    LinkLabel& label = Make("<link=\"a\">A</link> and <link=\"b\">B</link>");
    struct Log : engine::Component {
        std::vector<std::string> names;
        void Seen(const std::string& n) { names.push_back(n); }
    };
    auto& log = label.Owner().AddComponent<Log>();
    label.onLinkClick.Add({&log, &Log::Seen});

    EXPECT_EQ(engine::ClickLink(Rt(), "Canvas/Links", "b"), UiResult::Done);
    EXPECT_EQ(engine::ClickLink(Rt(), "Canvas/Links", "B"), UiResult::NoControl);
    EXPECT_EQ(engine::ClickLink(Rt(), "Canvas/Nothing", "a"), UiResult::NotFound);
    Rt().FindPath("Canvas")->GetComponent<engine::PanelGroup>()->interactable = false;
    EXPECT_EQ(engine::ClickLink(Rt(), "Canvas/Links", "a"), UiResult::NotInteractable);
    Rt().FindPath("Canvas")->GetComponent<engine::PanelGroup>()->interactable = true;
    label.Owner().SetActive(false);
    EXPECT_EQ(engine::ClickLink(Rt(), "Canvas/Links", "a"), UiResult::Inactive);
    EXPECT_EQ(log.names, std::vector<std::string>{"b"});
}

}  // namespace

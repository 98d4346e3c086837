/*
 * Tests how the focus moves between the buttons of a scene, and which button a press or a back key
 * clicks. The fixture builds a menu with a hidden dialog, and its buttons report their ids to one
 * shared component, so a test can check the click as well as the focus. The scene has to be read
 * with Update after something is shown, hidden or locked, because Step is handed the layout but
 * not the runtime and so can't see the change itself. Tests that need another screen build it on
 * top of the menu or hide the menu first.
 */
#include "engine/ui/ScreenFocus.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/SceneFixture.h"

namespace {

using engine::FocusRole;
using engine::FocusStep;

// Names the buttons whose clicks arrive.
class Clicks : public engine::Component {
public:
    void Note(int which) { seen.push_back(which); }
    std::vector<int> seen;
};

// A menu of a 2x2 grid with a wide button below it, on the 1280x720 screen:
//     [0] [1]
//     [2] [3]
//     [   4   ]
// plus a locked button, an ad's card that never takes the focus, and a hidden dialog whose
// backdrop covers the grid but not button 4.
class MenuFocus : public testing_support::SceneFixture {
protected:
    // The click recorder has to exist before the first button, since AddButton binds its pointer
    // into the button's listener. The dialog is hidden last, so each test starts on the bare menu.
    void SetUp() override {
        Build([&](engine::Runtime& rt) {
            clicks = &rt.CreateObject("Clicks").AddComponent<Clicks>();
            engine::SceneObject& canvas = rt.CreateObject("Canvas");
            canvas.AddComponent<engine::PanelGroup>();
            // Offsets from the screen's centre with y growing upward: the pair at 150 is the top
            // row, the pair at 50 the second, and the wide button lies at -100.
            const engine::Vec2 at[] = {{-150, 150}, {150, 150}, {-150, 50}, {150, 50}, {0, -100}};
            for (int i = 0; i < 5; ++i) {
                // Pushed in id order, so an index in `buttons` is also the id that a click on that
                // button records.
                buttons.push_back(&AddButton(rt, canvas, "B" + std::to_string(i), at[i],
                                             i == 4 ? engine::Vec2{600, 64} : engine::Vec2{200, 64},
                                             i));
            }
            AddButton(rt, canvas, "Locked", {-450, 150}, {120, 64}, 10).interactable = false;
            FocusRole::Skip(AddButton(rt, canvas, "Ad", {450, 150}, {120, 64}, 11));

            engine::SceneObject& d = rt.CreateObject("Dialog", &canvas);
            d.AddComponent<engine::PanelGroup>().rect = {{0.5f, 0.5f}, {0, 0}, {1280, 720}};
            // Spans x -350 to 350 and y -50 to 250 around the centre. The grid's centres at y 50
            // and 150 fall inside, and button 4's centre at y -100 falls outside.
            rt.CreateObject("Backdrop", &d).AddComponent<engine::Image>().rect = {
                {0.5f, 0.5f}, {0, 100}, {700, 300}};
            AddButton(rt, d, "Yes", {-120, 100}, {200, 64}, 20);
            // One button carries both roles here: it takes the focus when the dialog opens, and it
            // is what Back clicks.
            FocusRole::Main(AddButton(rt, d, "No", {120, 100}, {200, 64}, 21)).back = true;
            dialog = &d;
            d.SetActive(false);
        });
    }
    engine::Button& AddButton(engine::Runtime& rt, engine::SceneObject& parent,
                              const std::string& name, engine::Vec2 offset, engine::Vec2 size,
                              int id) {
        auto& b = rt.CreateObject(name, &parent).AddComponent<engine::Button>();
        b.rect = {{0.5f, 0.5f}, offset, size};
        b.onClick.Add(engine::Listener<>::WithArgument(clicks, &Clicks::Note, id));
        return b;
    }
    void Update() { focus.Update(Rt(), layout); }
    // Gives the index in `buttons`, -1 when nothing holds the focus, and 100 for a button outside
    // that list, so a focus on a dialog's button can't pass for a menu button.
    int Focused() const {
        const engine::Button* b = focus.Focused();
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            if (buttons[i] == b) return static_cast<int>(i);
        }
        return b == nullptr ? -1 : 100;
    }

    engine::UiLayout layout{engine::UiLayout::kReferenceSize};
    engine::ScreenFocus focus;
    Clicks* clicks = nullptr;
    std::vector<engine::Button*> buttons;
    engine::SceneObject* dialog = nullptr;
};

TEST_F(MenuFocus, StepsGoToTheNearestButtonThatWayAndTabFollowsTheReadingOrder) {
    Update();
    ASSERT_EQ(Focused(), 0) << "no main button: the first in reading order";
    EXPECT_FALSE(focus.Playing());
    EXPECT_EQ(focus.Items().size(), 5u) << "neither the locked button nor the ad's card";

    struct Case {
        int from;
        FocusStep step;
        int to;
    };
    // Next from 4 wraps to 0 and Previous from 0 wraps to 4, whereas the arrow steps stop at the
    // edge. Up from 4 is a tie, as 2 and 3 both lie 150 to the side and 150 higher, and the first
    // one wins.
    const std::vector<Case> cases = {
        {0, FocusStep::Right, 1},    {1, FocusStep::Right, 1},  // stays at the edge
        {1, FocusStep::Down, 3},     {3, FocusStep::Down, 4},     {4, FocusStep::Up, 2},
        {2, FocusStep::Up, 0},       {0, FocusStep::Up, 0},       {3, FocusStep::Left, 2},
        {0, FocusStep::Next, 1},     {1, FocusStep::Next, 2},     {4, FocusStep::Next, 0},
        {0, FocusStep::Previous, 4}, {2, FocusStep::Previous, 1},
    };
    for (const Case& c : cases) {
        // Walk to the start with Tab, which visits every button.
        while (Focused() != c.from) ASSERT_TRUE(focus.Step(layout, FocusStep::Next));
        // The step counts as taken even where the focus has nowhere to go, as with Right from 1.
        // It returns false when there is no focus to move, as on the play screen below.
        ASSERT_TRUE(focus.Step(layout, c.step));
        EXPECT_EQ(Focused(), c.to) << "from " << c.from << " step " << static_cast<int>(c.step);
        Update();
        EXPECT_EQ(Focused(), c.to) << "the focus stays where it went while the screen stays";
    }
}

TEST_F(MenuFocus, AStepGoesToTheNextRowBeforeAButtonFurtherOnStraightAhead) {
    // A dialog's card: one button on top, two side by side under it, one more further down.
    Rt().FindPath("Canvas")->SetActive(false);
    std::vector<engine::Button*> card;
    Build([&](engine::Runtime& rt) {
        engine::SceneObject& c = rt.CreateObject("Card");
        c.AddComponent<engine::PanelGroup>();
        // From the top button at y 100, the side buttons are 80 lower and 130 to the side, while
        // the last is straight below but 250 lower. The nearer row has to win although it is off
        // the line.
        const engine::Vec2 at[] = {{0, 100}, {-130, 20}, {130, 20}, {0, -150}};
        for (int i = 0; i < 4; ++i) {
            card.push_back(&AddButton(rt, c, "C" + std::to_string(i), at[i], {240, 64}, 40 + i));
        }
    });
    Update();
    ASSERT_EQ(focus.Focused(), card[0]);
    focus.Step(layout, FocusStep::Down);
    EXPECT_EQ(focus.Focused(), card[1]) << "the row under it, not the button straight below";
    focus.Step(layout, FocusStep::Right);
    EXPECT_EQ(focus.Focused(), card[2]);
    focus.Step(layout, FocusStep::Down);
    EXPECT_EQ(focus.Focused(), card[3]);
    focus.Step(layout, FocusStep::Up);
    EXPECT_EQ(focus.Focused(), card[1]) << "of the two in line, the first";
}

TEST_F(MenuFocus, ADialogTakesTheFocusAndItsBackButtonAndGivesThemBackWhenItCloses) {
    Update();
    focus.Step(layout, FocusStep::Down);
    ASSERT_EQ(Focused(), 2);
    EXPECT_FALSE(focus.Back(Rt())) << "the menu has no back button of its own";

    dialog->SetActive(true);
    Update();
    ASSERT_NE(focus.Focused(), nullptr);
    EXPECT_EQ(focus.Focused()->Owner().Name(), "No") << "the dialog's main button";
    // The grid lies under the backdrop; the wide button's centre does not, so it stays.
    ASSERT_EQ(focus.Items().size(), 3u);
    // The three items are the dialog's two buttons and button 4.
    focus.Step(layout, FocusStep::Left);
    EXPECT_EQ(focus.Focused()->Owner().Name(), "Yes");
    focus.Step(layout, FocusStep::Up);
    EXPECT_EQ(focus.Focused()->Owner().Name(), "Yes")
        << "nothing above: covered buttons are not there";
    // Press clicks the focused Yes, id 20. Back clicks No, id 21, although the focus is still on
    // Yes.
    ASSERT_TRUE(focus.Press(Rt()));
    EXPECT_TRUE(focus.Back(Rt()));
    EXPECT_EQ(clicks->seen, (std::vector<int>{20, 21}));

    // The focus was on button 2 before the dialog opened, but that place isn't remembered. Without
    // a main button in the menu, it starts again at the first in reading order.
    dialog->SetActive(false);
    Update();
    EXPECT_EQ(Focused(), 0) << "a focus that went away starts again on the screen's main button";
    // Naming a main button is followed by locking button 0, which holds the focus: the focus has
    // to lose its place before the main button is chosen.
    FocusRole::Main(*buttons[3]);
    buttons[0]->interactable = false;
    Update();
    EXPECT_EQ(Focused(), 3);
    ASSERT_TRUE(focus.Press(Rt()));
    EXPECT_EQ(clicks->seen.back(), 3);
}

TEST_F(MenuFocus, APlayScreenUncoveredHoldsNoFocusAndGoesBackWithItsPauseButton) {
    engine::Button* pause = nullptr;
    engine::SceneObject* play = nullptr;
    // Built after the menu and so above it. The menu's buttons are still active, yet the play
    // screen keeps them from getting the focus.
    Build([&](engine::Runtime& rt) {
        play = &rt.CreateObject("Play");
        play->AddComponent<engine::PanelGroup>();
        play->AddComponent<engine::PlayScreen>();
        pause = &AddButton(rt, *play, "Pause", {-500, 300}, {120, 48}, 30);
        FocusRole::Back(*pause);
    });
    Update();
    EXPECT_TRUE(focus.Playing());
    EXPECT_EQ(focus.Focused(), nullptr);
    EXPECT_FALSE(focus.Step(layout, FocusStep::Down));
    EXPECT_FALSE(focus.Press(Rt()));
    // Back works without a focus: it clicks the button marked for it, here Pause with id 30.
    ASSERT_TRUE(focus.Back(Rt()));
    EXPECT_EQ(clicks->seen, std::vector<int>{30});

    // A full-screen dialog over the play screen: the keys work the dialog.
    Build([&](engine::Runtime& rt) {
        engine::SceneObject& over = rt.CreateObject("Over");
        over.AddComponent<engine::PanelGroup>();
        rt.CreateObject("Backdrop", &over).AddComponent<engine::Image>().rect = {
            {0.5f, 0.5f}, {0, 0}, {1280, 720}};
        AddButton(rt, over, "Resume", {0, 0}, {200, 64}, 31);
    });
    Update();
    EXPECT_FALSE(focus.Playing());
    ASSERT_NE(focus.Focused(), nullptr);
    EXPECT_EQ(focus.Focused()->Owner().Name(), "Resume");
    EXPECT_FALSE(focus.Back(Rt())) << "the covered pause button is not the way back";

    // Both upper screens have to go, since the play screen alone would still hold the keys back
    // from the menu.
    Rt().FindPath("Over")->SetActive(false);
    play->SetActive(false);
    Update();
    EXPECT_FALSE(focus.Playing()) << "with the play screen gone the menu below has the focus";
    EXPECT_EQ(Focused(), 0);

    Rt().FindPath("Canvas")->SetActive(false);
    Update();
    EXPECT_TRUE(focus.Playing()) << "nothing to press: the keys are the game's";
    EXPECT_EQ(focus.Focused(), nullptr);
}

}  // namespace

/*
 * Plays the game's dialogs and full-screen panels without a window and checks what shows, what
 * takes the pointer, and whether game time runs. Some tests feed a committed input script frame by
 * frame, others click through the screens or switch a dialog on directly to test its layout or
 * focus alone. Cases that need a clean scene call Restart and then Open, and look objects up again
 * afterwards because the runtime is a new one. The data folder outlives a Restart, so saved
 * progress and settings carry over unless a test deletes them. Much of the checking turns on time
 * scale: 0 while a dialog holds the game, 1 once play or the menu goes on.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "content/AdCatalogue.h"
#include "content/BuildOrder.h"
#include "content/ControlsHelp.h"
#include "content/FrontEndScenes.h"
#include "content/LevelDialogs.h"
#include "content/MissionScene.h"
#include "content/SettingsScreen.h"
#include "content/WeldingStationScene.h"
#include "engine/platform/Platform.h"
#include "engine/render/MeshRenderer.h"
#include "engine/storage/StoredSettings.h"
#include "engine/ui/ScreenFocus.h"
#include "engine/ui/ScreenLayout.h"
#include "game/ads/AdsManagerAR.h"
#include "frontend/headless/InputScript.h"
#include "game/assembly/GamePlayManager.h"
#include "game/flow/GameManager.h"
#include "game/flow/MainMenu.h"
#include "game/persistence/DataManager.h"
#include "tests/support/SceneFixture.h"

namespace {

namespace dialogs = content::dialogs;

const std::string kScripts = std::string(CARFACTORY_SOURCE_DIR) + "/content/scripts/";

class LevelDialogs : public testing_support::SceneFixture {
protected:
    // Unlike a player's start this runs no frame, so a script played next begins at its frame 1.
    // The level index is static and outlives a Restart, so each opening sets it again; scenes
    // without a station pass -1.
    void Open(const char* scene, int level) {
        content::RegisterBuildOrder(Rt());
        game::MainMenu::selectedLevelIndex = level;
        ASSERT_TRUE(Rt().LoadSceneNow(scene));
    }
    // Plays a committed script as the headless runner does.
    void Play(const std::string& name, int frames) {
        frontend::InputScript script;
        std::string error;
        ASSERT_TRUE(frontend::InputScript::ParseFile(kScripts + name, &script, &error)) << error;
        // Script frames count from 1. Input is applied before the frame runs, so a tap written for
        // frame 10 is seen by the tenth frame.
        for (int f = 1; f <= frames; ++f) {
            script.Apply(Rt(), static_cast<std::uint64_t>(f));
            Rt().Frame(1.0f / 60.0f);
        }
    }
    // A path that leads to nothing counts as not shown, so a test can ask about an object that may
    // not have been made yet, such as the close button of an ad.
    bool Shown(const char* path) {
        const engine::SceneObject* o = Rt().FindPath(path);
        return o != nullptr && o->ActiveInHierarchy();
    }
    // Presses a grid over a window of each shape: every press reaches the screen at `path`
    // (or an ad's banner, which lies over everything).
    void ExpectItTakesThePointerEverywhere(const std::string& path) {
        for (const engine::Vec2 window : kWindows) {
            const engine::UiLayout layout(window);
            for (int i = 0; i <= 8; ++i) {
                for (int j = 0; j <= 8; ++j) {
                    // Nine steps each way give 81 presses a window, from 1% to 99% of its size: in
                    // a width of 1280 they run from 12.8 through 640 to 1267.2. Staying just
                    // inside avoids presses exactly on the window's edge.
                    const engine::Vec2 at{window.x * (0.01f + 0.98f * i / 8.0f),
                                          window.y * (0.01f + 0.98f * j / 8.0f)};
                    const engine::UIControl* hit = engine::ControlAt(Rt(), layout, at);
                    ASSERT_NE(hit, nullptr) << "nothing at " << at.x << ", " << at.y << " of "
                                            << window.x << "x" << window.y;
                    // The ad network's banners lie over everything, dialogs included.
                    if (hit->Owner().Root().Name() == "AdOverlay") continue;
                    // The hit may be the screen itself or something inside it, so the test is on
                    // the start of the path.
                    EXPECT_TRUE(hit->Owner().Path().starts_with(path))
                        << hit->Owner().Path() << " at " << at.x << ", " << at.y << " of "
                        << window.x << "x" << window.y;
                }
            }
        }
    }
    // Two sizes of 16:9, a wider 20:9 and an upright 9:16, so that both a scaled layout and one
    // with space left over at the sides or at top and bottom are tried.
    static constexpr engine::Vec2 kWindows[] = {
        {1280, 720}, {1920, 1080}, {2400, 1080}, {720, 1280}};
};

TEST_F(LevelDialogs, ScriptsWeldThroughTheDialogsToTheNextLevelDecliningThenRating) {
    // The addresses in the order they must be opened, since the vectors are compared item by item:
    // the privacy page first, then the store's page for this package.
    const std::vector<std::string> rated = {
        "https://carfactory.example/privacy",
        std::string(engine::Platform::kStoreScheme) +
            "://details?id=" + std::string(engine::Platform::PackageIdentifier())};
    struct Case {
        const char* scene;
        const char* script;
        int frames;
        int rateUs;
        std::vector<std::string> opened;
        bool freshSave;  // the run starts from a new player's data
    };
    // The order matters. Each declined run starts from a new player's data and the rated run after
    // it goes on from what that run saved, so there the level is played a second time and the
    // unlocked count must stay at 2.
    const Case runs[] = {
        {"GamePlay", "gameplay_level0_to_next.txt", 1900, 0, {}, true},
        {"GamePlay", "gameplay_level0_to_next_rated.txt", 1900, 1, rated, false},
        {content::welding::kScene, "welding_to_next_level.txt", 900, 0, {}, true},
        {content::welding::kScene, "welding_to_next_level_rated.txt", 900, 1, rated, false},
    };
    for (const Case& run : runs) {
        SCOPED_TRACE(run.script);
        Restart();  // the same data folder: a rated run follows a declined one
        if (run.freshSave) {
            // Removing a file that is not there is no error, so this also works on the first run.
            std::filesystem::remove(game::DataManager::SavePathIn(dataDir));
            std::filesystem::remove(Rt().Settings().Path());
            // Started again after the files have gone, so that nothing the last runtime read from
            // them is still in memory.
            Restart();
        }
        Open(run.scene, 0);
        Play(run.script, run.frames);
        EXPECT_EQ(Rt().ActiveSceneName(), "GamePlay");
        EXPECT_EQ(game::MainMenu::selectedLevelIndex, 1);
        EXPECT_EQ(game::GamePlayManager::Instance()->levelIndex, 1);
        EXPECT_EQ(game::DataManager::Instance()->Load()->unlockedLevels, 2);
        EXPECT_EQ(Rt().Settings().GetInt("Rateus"), run.rateUs);
        // Declining must open nothing at all, which the empty list stands for.
        EXPECT_EQ(Rt().GetPlatform().OpenedAddresses(), run.opened);
        EXPECT_EQ(Rt().TimeScale(), 1.0f);
        EXPECT_EQ(Errors(), 0);
    }
}

TEST_F(LevelDialogs, PauseGiveUpAndReviveThroughTheScreens) {
    Open(content::welding::kScene, 0);
    // The full set of dialogs that show once frame untilFrame has run, and the time scale that
    // goes with them.
    struct Step {
        int untilFrame;
        std::vector<const char*> shown;
        float timeScale;
    };
    // The offer to revive lies over the game-over dialog, so both show at 240. By 260 the notice
    // that there is no video has taken the offer's place, with game over still beneath it.
    const Step steps[] = {
        {60, {dialogs::kPause}, 0.0f},
        {150, {dialogs::kGameOver}, 0.0f},
        {240, {dialogs::kGameOver, dialogs::kRevive}, 0.0f},
        {260, {dialogs::kGameOver, dialogs::kNoVideo}, 0.0f},
        {280, {}, 1.0f},
        {320, {dialogs::kPause}, 0.0f},
        {400, {}, 1.0f},
    };
    frontend::InputScript script;
    std::string error;
    ASSERT_TRUE(
        frontend::InputScript::ParseFile(kScripts + "pause_give_up_revive.txt", &script, &error))
        << error;
    // All the dialogs are looked at in each step, so one that comes up unasked or stays behind
    // fails as surely as one that is missing.
    const char* all[] = {dialogs::kPause,        dialogs::kGameOver, dialogs::kRevive,
                         dialogs::kNoVideo,      dialogs::kAppreciation, dialogs::kRateUs,
                         dialogs::kLevelComplete, dialogs::kLoading};
    // Open has run no frame, so the first one applied is the script's frame 1.
    int frame = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.untilFrame);
        while (frame < s.untilFrame) {
            script.Apply(Rt(), static_cast<std::uint64_t>(++frame));
            Rt().Frame(1.0f / 60.0f);
        }
        for (const char* d : all) {
            // This compares pointers, not text, so the steps and the list of all dialogs must name
            // the same constants; a literal with equal text might not match.
            const bool want = std::find(s.shown.begin(), s.shown.end(), d) != s.shown.end();
            EXPECT_EQ(Shown(d), want) << d;
        }
        EXPECT_EQ(Rt().TimeScale(), s.timeScale);
    }
    EXPECT_EQ(Infos("Revived"), 1);
    EXPECT_EQ(Infos("not reached"), 0);
}

TEST_F(LevelDialogs, EscapePausesOnlyWhileALevelPlays) {
    Open("GamePlay", 0);
    Frames(2);
    // The result tells whether the key paused the game, so it is true here and false in the two
    // calls below, where a dialog is already up.
    EXPECT_TRUE(content::PauseFromKey(Rt()));
    EXPECT_TRUE(Shown(dialogs::kPause));
    EXPECT_FALSE(content::PauseFromKey(Rt()));  // paused already
    ASSERT_EQ(engine::UiEvents::Click(Rt(), dialogs::kPauseResume), engine::UiResult::Done);
    game::GameManager::Instance()->ShowAppreciationDialog();
    // The dialog comes up some time after it is asked for, so the frames must run before the key
    // is tried against it.
    Frames(130);
    ASSERT_TRUE(Shown(dialogs::kAppreciation));
    EXPECT_FALSE(content::PauseFromKey(Rt()));  // a dialog is open
    EXPECT_FALSE(Shown(dialogs::kPause));
}

// Every dialog dims what lies behind it with a dark veil over the whole window, whatever its
// shape, and nothing behind it takes the pointer: wherever a press lands, it reaches the
// dialog (its veil, its card or its buttons). Its card stands in the window's middle.
TEST_F(LevelDialogs, EachDialogsVeilDimsTheScreenAndTakesThePointerEverywhere) {
    struct Case {
        const char* scene;
        int level;
        const char* dialog;
    };
    const Case cases[] = {
        {"GamePlay", 0, dialogs::kPause},
        {"GamePlay", 0, dialogs::kGameOver},
        {"GamePlay", 0, dialogs::kRevive},
        {"GamePlay", 0, dialogs::kNoVideo},
        {"GamePlay", 0, dialogs::kAppreciation},
        {"GamePlay", 0, dialogs::kRateUs},
        {"GamePlay", 0, dialogs::kLevelComplete},
        {"GamePlay", 6, dialogs::kPause},
        {content::welding::kScene, 0, dialogs::kPause},
        {content::mission::kScene, -1, content::mission::kPausePanel},
        {content::mission::kScene, -1, content::mission::kVideoPanel},
        {content::mission::kScene, -1, content::mission::kFailPanel},
        {content::mission::kScene, -1, content::mission::kCompletePanel},
        {content::mission::kScene, -1, content::mission::kRateUsPanel},
        {content::mission::kScene, -1, content::mission::kAppreciatePanel},
        {"MainMenu", -1, content::frontend_paths::kExitDialog},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.scene) + " " + c.dialog);
        // A new runtime for each case, as the dialog switched on below is never put away and would
        // lie over the next one.
        Restart();
        Open(c.scene, c.level);
        Frames(2);
        engine::SceneObject* dialog = Rt().FindPath(c.dialog);
        ASSERT_NE(dialog, nullptr);
        // Switched on directly and not reached through play, so the veil and card are tested
        // alone, without the timing or conditions that normally bring the dialog up.
        dialog->SetActive(true);
        const engine::SceneObject* veilObject = dialog->FindChild("Veil");
        ASSERT_NE(veilObject, nullptr);
        const auto* veil = veilObject->GetComponent<engine::Image>();
        ASSERT_NE(veil, nullptr);
        EXPECT_GE(veil->color.a, 0.6f);
        // The largest of the three is tested, so a veil bright in a single colour fails too.
        EXPECT_LE(std::max({veil->color.r, veil->color.g, veil->color.b}), 0.1f) << "not dark";
        ExpectItTakesThePointerEverywhere(c.dialog);
        // Its card stands in the middle of the window, whatever the window's shape.
        const engine::SceneObject* cardObject = dialog->FindChild("Card");
        // The dialogs do not agree on the name: where there is no "Card", the part that holds the
        // contents is "Backdrop".
        if (cardObject == nullptr) cardObject = dialog->FindChild("Backdrop");
        ASSERT_NE(cardObject, nullptr);
        const auto& card = *cardObject->GetComponent<engine::Image>();
        for (const engine::Vec2 window : kWindows) {
            // The layout is worked out afresh for each window, without running a frame. In
            // 1280x720 the centre must fall within half a pixel of 640, 360.
            const engine::Vec2 centre = engine::UiLayout(window).RectOf(card).Center();
            EXPECT_NEAR(centre.x, window.x * 0.5f, 0.5f) << window.x << "x" << window.y;
            EXPECT_NEAR(centre.y, window.y * 0.5f, 0.5f) << window.x << "x" << window.y;
        }
    }
}

// The screens laid over a whole scene (the controls overlay, the settings, the loading screens)
// take the pointer from everything behind them in a window of any shape, as they do at
// 1280x720.
TEST_F(LevelDialogs, EachFullScreenPanelTakesThePointerEverywhere) {
    struct Case {
        const char* scene;
        int level;
        const char* screen;
    };
    // The terms panel is listed twice because the menu and the consent scene each have their own,
    // and one may be laid out rightly without the other.
    const Case cases[] = {
        {"GamePlay", 0, content::controls_help::kPanel},
        {"GamePlay", 0, content::settings::kDialogsScreen},
        {"GamePlay", 0, dialogs::kLoading},
        {content::mission::kScene, -1, content::settings::kMissionScreen},
        {"MainMenu", -1, content::settings::kMenuScreen},
        {"MainMenu", -1, content::frontend_paths::kMenuLoading},
        {"MainMenu", -1, content::frontend_paths::kTermsPanel},
        {content::frontend_paths::kConsentScene, -1, content::frontend_paths::kTermsPanel},
        {content::frontend_paths::kConsentScene, -1, content::frontend_paths::kConsentLoading},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.scene) + " " + c.screen);
        Restart();
        Open(c.scene, c.level);
        Frames(2);
        engine::SceneObject* screen = Rt().FindPath(c.screen);
        ASSERT_NE(screen, nullptr);
        // These panels are held to the pointer rule alone; no veil or centred card is looked for.
        screen->SetActive(true);
        ExpectItTakesThePointerEverywhere(c.screen);
    }
}

TEST_F(LevelDialogs, EachDialogComesUpWithItsMainButtonInFocusAndItsWayBack) {
    Open("GamePlay", 0);
    Frames(2);
    const engine::UiLayout layout(engine::UiLayout::kReferenceSize);
    engine::ScreenFocus focus;
    // Turns a missing button into "(none)", so that the table can expect no button and a failure
    // prints a readable path.
    const auto path = [](const engine::Button* b) {
        return b != nullptr ? b->Owner().Path() : std::string("(none)");
    };
    focus.Update(Rt(), layout);
    EXPECT_TRUE(focus.Playing());
    EXPECT_EQ(path(focus.BackButton()), dialogs::kPauseButton) << "during play, back pauses";

    struct Case {
        const char* dialog;
        const char* main;
        const char* back;
    };
    // Where there is one way on, as in the pause and no-video dialogs, the main button is also the
    // way back. The appreciation dialog has no way back.
    const Case cases[] = {
        {dialogs::kPause, dialogs::kPauseResume, dialogs::kPauseResume},
        {dialogs::kGameOver, dialogs::kGameOverRestart, dialogs::kGameOverHome},
        {dialogs::kRevive, dialogs::kReviveYes, dialogs::kReviveNo},
        {dialogs::kNoVideo, dialogs::kNoVideoContinue, dialogs::kNoVideoContinue},
        {dialogs::kAppreciation, dialogs::kAppreciationContinue, "(none)"},
        {dialogs::kRateUs, dialogs::kRateUsYes, dialogs::kRateUsNo},
        {dialogs::kLevelComplete, dialogs::kLevelCompleteNext, dialogs::kLevelCompleteHome},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialog);
        Rt().FindPath(c.dialog)->SetActive(true);
        // The same focus object serves all the cases, so it must move to the new dialog's main
        // button and not hold on to one from the dialog before.
        focus.Update(Rt(), layout);
        EXPECT_FALSE(focus.Playing());
        EXPECT_EQ(path(focus.Focused()), c.main);
        EXPECT_EQ(path(focus.BackButton()), c.back);
        for (const auto& item : focus.Items()) {
            EXPECT_TRUE(item.button->Owner().Path().starts_with(c.dialog))
                << item.button->Owner().Path() << " is behind the dialog";
        }
        // Put away before the next case, or two dialogs would be up together and the buttons of
        // one could be taken for the other's.
        Rt().FindPath(c.dialog)->SetActive(false);
    }
    // The loading screen has nothing to press.
    Rt().FindPath(dialogs::kLoading)->SetActive(true);
    focus.Update(Rt(), layout);
    EXPECT_EQ(focus.Focused(), nullptr);
    EXPECT_EQ(focus.BackButton(), nullptr);
}

TEST_F(LevelDialogs, TheCommittedStrokesPaintTheWeldingStationsBoard) {
    struct Case {
        const char* scene;
        const char* board;
    };
    const Case cases[] = {{"GamePlay", "Levels/Welding/PaintBoard"},
                          {content::welding::kScene, "PaintBoard"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        Restart();
        Open(c.scene, 0);
        engine::SceneObject* board = Rt().FindPath(c.board);
        ASSERT_NE(board, nullptr);
        auto* renderer = board->GetComponent<engine::MeshRenderer>();
        // The cast gives null if the board's texture is of another kind, which the check below
        // catches. The pointer is taken before the strokes are played, so the paint must land in
        // this same texture.
        auto* texture =
            dynamic_cast<engine::Texture2D*>(renderer->GetSharedMaterial()->mainTexture.Get());
        ASSERT_NE(texture, nullptr);
        Play("paint_board.txt", 240);
        int black = 0;
        int rowsTouched = 0;
        for (int y = 0; y < texture->Height(); ++y) {
            int inRow = 0;
            for (int x = 0; x < texture->Width(); ++x) {
                // Only exact black counts as paint. The comparison adds 1 or 0, so inRow ends as
                // the number of painted pixels in the row.
                inRow += texture->GetPixel(x, y) == engine::Vec4(0, 0, 0, 1);
            }
            black += inRow;
            rowsTouched += inRow > 0;
        }
        // A line across much of the board and a diagonal over several rows.
        EXPECT_GE(black, 20);
        EXPECT_GE(rowsTouched, 4);
        EXPECT_EQ(Errors(), 0);
    }
}

// HOME at any frame while a routine of the dialog manager is about to stop game time: the
// menu arrives with game time running. The two routines that stop it are the level-complete
// dialog's (1 s after it opens) and the game-over dialog's (0.2 s after GIVE UP, a pause
// between holding it).
TEST_F(LevelDialogs, HomeJustBeforeADialogStopsGameTimeReachesTheMenuWithTimeRunning) {
    // The assertion inside leaves just this lambda, so the test goes on after a failed tap, with
    // the failure recorded against the path.
    auto tap = [this](const char* path) {
        ASSERT_EQ(engine::UiEvents::PointerClick(Rt(), path), engine::UiResult::Done) << path;
    };
    struct Case {
        const char* name;
        bool levelComplete;
        // An upper limit on the frames tried; the loop normally ends earlier, at the break where
        // the routine is found to have done its work.
        int window;  // frames in which the pending routine has not stopped time yet
    };
    const Case cases[] = {{"level complete", true, 62}, {"game over", false, 14}};
    for (const Case& c : cases) {
        int tried = 0;
        // The whole run is played again from a new start for each value, so that HOME falls
        // exactly that many frames after the routine was set going.
        for (int at = 0; at <= c.window; ++at) {
            SCOPED_TRACE(std::string(c.name) + ", HOME " + std::to_string(at) + " frames on");
            Restart();
            Open("GamePlay", 0);
            Frames(2);
            if (c.levelComplete) {
                game::GameManager::Instance()->ShowAppreciationDialog();
                Frames(125);
                tap(dialogs::kAppreciationContinue);
                Frames(95);
                tap(dialogs::kRateUsNo);
                Frames(at);
                // Until it stops time, the level-complete dialog's HOME is there to tap.
                if (Rt().TimeScale() == 0.0f) break;
                tap(dialogs::kLevelCompleteHome);
            } else {
                tap(dialogs::kPauseButton);
                tap(dialogs::kPauseGiveUp);
                Frames(at);
                if (Shown(dialogs::kGameOver)) break;
                // Pausing again while the game-over routine is still waiting gives a HOME to tap,
                // and tests that leaving from a pause does not let the routine stop time later.
                tap(dialogs::kPauseButton);
                tap(dialogs::kPauseHome);
            }
            ++tried;
            // Bounded, so a menu that never arrives fails the assertion below and does not hang
            // the run.
            for (int f = 0; f < 120 && Rt().ActiveSceneName() != "MainMenu"; ++f) Frames(1);
            ASSERT_EQ(Rt().ActiveSceneName(), "MainMenu");
            // Long enough to outlast the longer wait, of about 62 frames, so a routine that lived
            // on into the menu would have stopped time by now.
            Frames(90);
            EXPECT_EQ(Rt().TimeScale(), 1.0f);
            EXPECT_EQ(Errors(), 0);
        }
        // Every frame of the window was tried, up to the one in which time stopped.
        EXPECT_GE(tried, c.levelComplete ? 55 : 10) << c.name;
    }
}

TEST_F(LevelDialogs, TheCommittedHomeScriptsReachTheMenuWithTimeRunning) {
    struct Case {
        const char* script;
        int frames;
    };
    // The same two cases as above, in the welding scene and at one fixed frame each, as the
    // committed scripts play them.
    const Case cases[] = {{"home_before_level_complete_pause.txt", 1000},
                          {"home_before_game_over_pause.txt", 200}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        Restart();
        Open(content::welding::kScene, 0);
        Play(c.script, c.frames);
        EXPECT_EQ(Rt().ActiveSceneName(), "MainMenu");
        EXPECT_EQ(Rt().TimeScale(), 1.0f);
        EXPECT_EQ(Errors(), 0);
    }
}

// REVIVE is an offer to carry on for a video. With one ready, the video shows and the revive
// follows its reward; with none, the player is told so on screen (the ads manager still logs
// that none is ready) and carries on with CONTINUE.
TEST_F(LevelDialogs, ReviveShowsTheVideoWhenOneIsReadyAndSaysSoWhenNone) {
    auto tap = [this](const char* path) {
        ASSERT_EQ(engine::UiEvents::PointerClick(Rt(), path), engine::UiResult::Done) << path;
    };
    for (const bool videoReady : {false, true}) {
        SCOPED_TRACE(videoReady ? "a video is ready" : "no video");
        Restart();
        // The ads are installed before the scene opens and again after each Restart, since they
        // belong to the runtime. The test network stands in for a real one.
        content::InstallAds(Rt(), adsdk::Network::Test, 1);
        Open("GamePlay", 0);
        Frames(2);
        game::AdsManagerAR& ads = *game::AdsManagerAR::Instance();
        tap(dialogs::kPauseButton);
        tap(dialogs::kPauseGiveUp);
        Frames(150);
        ASSERT_TRUE(Shown(dialogs::kRevive));
        // Loaded once the pause dialog has gone, which asks for the rewarded ad as it closes.
        if (videoReady) {
            ads.RequestAndLoadRewardedAd();
            for (int f = 0; f < 600 && !ads.rewardedAd->IsLoaded(); ++f) Frames(1);
            ASSERT_TRUE(ads.rewardedAd->IsLoaded());
        }
        // Counts are taken before the tap and compared afterwards, so messages logged on the way
        // here do not matter.
        const int notReady = Infos("Rewarded ad is not ready yet.");
        const int revived = Infos("Revived");
        tap(dialogs::kReviveYes);
        Frames(2);
        EXPECT_EQ(Infos("Rewarded ad is not ready yet."), notReady + (videoReady ? 0 : 1));
        EXPECT_EQ(Shown(dialogs::kNoVideo), !videoReady);
        EXPECT_EQ(Shown(dialogs::kRevive), videoReady);  // the notice takes the offer's place
        EXPECT_EQ(Shown("AdOverlay/FullScreen"), videoReady);
        EXPECT_TRUE(Shown(dialogs::kGameOver));  // nothing goes on before the video or CONTINUE
        EXPECT_EQ(Rt().TimeScale(), 0.0f);
        if (videoReady) {
            // The reward comes after the video's countdown; then the line goes on under it.
            for (int f = 0; f < 600 && Infos("Revived") == revived; ++f) Frames(1);
            // The close button appears some time after the ad does, so it is waited for; tapping
            // its path too early would find nothing there.
            for (int f = 0; f < 600 && !Shown("AdOverlay/FullScreen/Close"); ++f) Frames(1);
            tap("AdOverlay/FullScreen/Close");
            // Once the reward has come the offer must have taken its listener off, or a later
            // reward would revive the player a second time.
            EXPECT_EQ(ads.OnUserEarnedRewardEvent.Count(), 0u) << "the offer still listens";
        } else {
            tap(dialogs::kNoVideoContinue);
        }
        Frames(2);
        // Both ways must end in exactly one revive: a reward and a closing ad together may not
        // count twice.
        EXPECT_EQ(Infos("Revived"), revived + 1);
        for (const char* d : {dialogs::kGameOver, dialogs::kRevive, dialogs::kNoVideo}) {
            EXPECT_FALSE(Shown(d)) << d;
        }
        EXPECT_EQ(Rt().TimeScale(), 1.0f);
        EXPECT_EQ(Errors(), 0);
    }
}

TEST_F(LevelDialogs, TheCommittedReviveScriptCarriesOnAfterTheVideosReward) {
    content::InstallAds(Rt(), adsdk::Network::Test, 1);
    Open("GamePlay", 0);
    // The ad is loaded, shown and closed within the script's 700 frames, with no help from the
    // test. The log then has to show one ad opened, one revive and one ad closed.
    Play("revive_video.txt", 700);
    EXPECT_EQ(Infos("Ad shown: rewarded ad"), 1);
    EXPECT_EQ(Infos("Revived"), 1);
    EXPECT_EQ(Infos("Ad closed: rewarded ad"), 1);
    // A script step that failed to get to its target would leave this in the log, even if the
    // dialogs happened to end up right.
    EXPECT_EQ(Infos("not reached"), 0);
    for (const char* d : {dialogs::kGameOver, dialogs::kRevive, dialogs::kNoVideo}) {
        EXPECT_FALSE(Shown(d)) << d;
    }
    EXPECT_EQ(Rt().TimeScale(), 1.0f);
    EXPECT_EQ(Errors(), 0);
}

}  // namespace

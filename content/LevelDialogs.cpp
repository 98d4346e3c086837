#include "content/LevelDialogs.h"

#include <string>

#include "content/ControlsHelp.h"
#include "content/GameplayScreen.h"
#include "content/SettingsScreen.h"
#include "engine/platform/Platform.h"
#include "engine/ui/Controls.h"
#include "engine/ui/LinkLabel.h"
#include "engine/ui/ScreenFocus.h"
#include "game/ads/AdsManagerAR.h"
#include "game/flow/GameManager.h"
#include "game/flow/SceneHelpers.h"

namespace content {
namespace {

using engine::Listener;
using engine::SceneObject;
using engine::Vec2;
using engine::Vec4;
using game::GameManager;

constexpr Vec2 kCardSize{600, 420};
const Vec4 kCardTint{0.55f, 0.75f, 1.0f, 1.0f};
// The veil of a dialog that opens over another (the revive offer over GAME OVER): dark enough
// that the card under it no longer reads through.
constexpr float kOverDialog = 0.85f;

struct Dialog {
    SceneObject* object = nullptr;
    DialogPanel* panel = nullptr;
};

// A hidden full-screen panel: a dark veil that dims the level and takes the pointer off it, a
// card, its title and an optional line of text.
Dialog MakeDialog(engine::Runtime& rt, SceneObject& canvas, const char* name, const char* title,
                  const char* message, Vec2 cardSize = kCardSize, float dim = 0.72f) {
    // Centred, so that its card stands in the middle of a window of any shape.
    auto& group =
        AddControl<engine::PanelGroup>(rt, canvas, name, {0.5f, 0.5f}, {0, 0}, {1280, 720});
    SceneObject& o = group.Owner();
    AddVeil(rt, o, dim);
    auto& card = AddControl<engine::Image>(rt, o, "Card", {0.5f, 0.5f}, {0, 0}, cardSize);
    card.color = kCardTint;
    card.panel = true;
    auto& heading = AddControl<engine::TextLabel>(rt, o, "Title", {0.5f, 0.5f},
                                                  {0, cardSize.y * 0.5f - 60}, {520, 56});
    heading.text = title;
    heading.fontSize = 40.0f;
    if (message != nullptr) {
        auto& line =
            AddControl<engine::TextLabel>(rt, o, "Message", {0.5f, 0.5f}, {0, 40}, {520, 80});
        line.text = message;
        line.fontSize = 24.0f;
    }
    Dialog d{&o, &o.AddComponent<DialogPanel>()};
    o.SetActive(false);
    return d;
}

engine::Button& MakeButton(engine::Runtime& rt, SceneObject& parent, const char* name,
                           const char* label, Vec2 offset, const Listener<>& action,
                           Vec2 size = {240, 64}) {
    auto& b = AddControl<engine::Button>(rt, parent, name, {0.5f, 0.5f}, offset, size);
    b.label = label;
    b.onClick.Add(action);
    return b;
}

}  // namespace

void DialogPanel::Hide() {
    Owner().SetActive(false);
}

void ReviveOffer::Offer() {
    GameManager* gm = GameManager::Instance();
    if (gm == nullptr) throw engine::ContentError("no dialog manager for the revive offer");
    gm->StartRoutine(gm->ReviveCoroutine());
}

void ReviveByVideo::Watch() {
    game::AdsManagerAR* ads = game::AdsManagerAR::Instance();
    const bool ready = ads != nullptr && ads->rewardedAd && ads->rewardedAd->IsLoaded();
    if (ready && !waiting_) {
        ads->OnUserEarnedRewardEvent.Add({this, &ReviveByVideo::Rewarded});
        ads->OnAdFailedToShowEvent.Add({this, &ReviveByVideo::NotShown});
        waiting_ = true;
    }
    // Asked for in every case, so that the ads manager logs that none is ready.
    if (ads != nullptr) ads->ShowRewardedAd();
    if (!ready) TellNoVideo();
}

void ReviveByVideo::TellNoVideo() {
    noVideoNotice->SetActive(true);
    // The notice takes the offer's place.
    Owner().SetActive(false);
}

void ReviveByVideo::CarryOn() {
    Revive();
}

void ReviveByVideo::Rewarded() {
    StopWaiting();
    Revive();
}

void ReviveByVideo::NotShown() {
    StopWaiting();
    TellNoVideo();
}

void ReviveByVideo::Revive() {
    noVideoNotice->SetActive(false);
    gameOverDialog->SetActive(false);
    GameManager* gm = GameManager::Instance();
    if (gm == nullptr) throw engine::ContentError("no dialog manager for the revive");
    gm->DoRevive();
}

void ReviveByVideo::StopWaiting() {
    if (!waiting_) return;
    waiting_ = false;
    // The ads manager outlives the scene: its lists must not keep this component.
    if (game::AdsManagerAR* ads = game::AdsManagerAR::Instance()) {
        ads->OnUserEarnedRewardEvent.Remove({this, &ReviveByVideo::Rewarded});
        ads->OnAdFailedToShowEvent.Remove({this, &ReviveByVideo::NotShown});
    }
}

void ReviveByVideo::OnDisable() {
    StopWaiting();
}

bool PauseFromKey(engine::Runtime& rt) {
    if (rt.TimeScale() <= 0.0f) return false;
    if (const SceneObject* shown = rt.FindPath("Dialogs")) {
        for (const SceneObject* d : shown->Children()) {
            if (d->ActiveSelf()) return false;
        }
    }
    return engine::UiEvents::Click(rt, dialogs::kPauseButton) == engine::UiResult::Done;
}

void BuildLevelDialogs(engine::Runtime& rt) {
    SceneObject& managerObject = rt.CreateObject("GameManager");
    auto& gm = managerObject.AddComponent<GameManager>();
    auto call = [&gm](void (GameManager::*method)()) { return Listener<>(&gm, method); };
    auto hide = [](const Dialog& d) { return Listener<>(d.panel, &DialogPanel::Hide); };

    // On the gameplay screen, below the controls toggle in the top-left corner.
    SceneObject* screen = rt.FindPath("Canvas");
    SceneObject& canvasForPause = screen != nullptr ? *screen : rt.CreateObject("Canvas");
    auto& pause = AddControl<engine::Button>(rt, canvasForPause, "PauseButton", {0, 1},
                                             {70, -kBannerStrip - 104}, {120, 48});
    pause.label = "PAUSE";
    pause.onClick.Add(call(&GameManager::PauseButton));
    engine::FocusRole::Back(pause);  // Escape and the pad's B pause while the level plays

    // Its own canvas, made after the gameplay screen, so the dialogs draw over it.
    SceneObject& canvas = rt.CreateObject("Dialogs");
    canvas.AddComponent<engine::PanelGroup>().rect = {{0, 0}, {0, 0}, {1280, 720}};

    const Dialog paused = MakeDialog(rt, canvas, "PauseDialog", "PAUSED", nullptr);
    engine::FocusRole::Main(
        MakeButton(rt, *paused.object, "Resume", "RESUME", {0, 70}, call(&GameManager::Resume)))
        .back = true;
    MakeButton(rt, *paused.object, "Restart", "RESTART", {-130, -10}, call(&GameManager::Restart))
        .onClick.Add(hide(paused));
    // Shows the station's controls over the dialog, which stays open under them.
    auto& controlsEntry = AddControl<engine::Button>(rt, *paused.object, "Controls", {0.5f, 0.5f},
                                                     {130, -10}, {240, 64});
    controlsEntry.label = "CONTROLS";
    MakeButton(rt, *paused.object, "Home", "HOME", {-130, -100}, call(&GameManager::HomeButton))
        .onClick.Add(hide(paused));
    MakeButton(rt, *paused.object, "GiveUp", "GIVE UP", {130, -100}, call(&GameManager::GameOver))
        .onClick.Add(hide(paused));
    auto& settingsButton = AddControl<engine::Button>(rt, *paused.object, "Settings", {0.5f, 0.5f},
                                                      {0, -170}, {240, 56});
    settingsButton.label = "SETTINGS";
    // While the pause dialog is open the medium rectangle shows in its corner.
    rt.CreateObject("AdSpace", paused.object).AddComponent<game::oneneableadsrect>();

    const Dialog gameOver =
        MakeDialog(rt, canvas, "GameOverDialog", "GAME OVER", "The line has stopped.");
    engine::Button& retry = MakeButton(rt, *gameOver.object, "Restart", "RESTART", {-130, -100},
                                       call(&GameManager::Restart));
    retry.onClick.Add(hide(gameOver));
    engine::FocusRole::Main(retry);
    engine::Button& leave = MakeButton(rt, *gameOver.object, "Home", "HOME", {130, -100},
                                       call(&GameManager::HomeButton));
    leave.onClick.Add(hide(gameOver));
    engine::FocusRole::Back(leave);
    // The game-over dialog opening starts the revive offer.
    auto& offer = gameOver.object->AddComponent<ReviveOffer>();
    gameOver.object->AddComponent<game::OnEvent>().onEnable.Add({&offer, &ReviveOffer::Offer});

    const Dialog revive = MakeDialog(rt, canvas, "RevivePanel", "CARRY ON?",
                                     "Watch a video and pick up where the line stopped.",
                                     {520, 360}, kOverDialog);
    auto& video = revive.object->AddComponent<ReviveByVideo>();
    engine::FocusRole::Main(MakeButton(rt, *revive.object, "Revive", "REVIVE", {-130, -90},
                                       {&video, &ReviveByVideo::Watch}));
    engine::Button& decline =
        MakeButton(rt, *revive.object, "NoThanks", "NO THANKS", {130, -90}, hide(revive));
    decline.onClick.Add(call(&GameManager::DontRevive));
    engine::FocusRole::Back(decline);
    // Over the offer when REVIVE finds no video to show: the player carries on without one.
    const Dialog noVideo = MakeDialog(rt, canvas, "NoVideoDialog", "NO VIDEO",
                                      "No video is ready right now. Carry on without one.",
                                      {520, 360}, kOverDialog);
    engine::FocusRole::Main(MakeButton(rt, *noVideo.object, "Continue", "CONTINUE", {0, -90},
                                       {&video, &ReviveByVideo::CarryOn}))
        .back = true;
    // Reviving closes the game-over dialog under the offer too.
    video.noVideoNotice = noVideo.object;
    video.gameOverDialog = gameOver.object;

    const Dialog appreciation =
        MakeDialog(rt, canvas, "AppreciationDialog", "WELL DONE!", "This station's work is done.");
    engine::Button& next =
        MakeButton(rt, *appreciation.object, "Continue", "CONTINUE", {0, -100}, hide(appreciation));
    next.onClick.Add(call(&GameManager::LevelComplete));
    engine::FocusRole::Main(next);

    const Dialog rateUs = MakeDialog(rt, canvas, "RateUsDialog", "ENJOYING THE FACTORY?", nullptr);
    auto& links = AddControl<engine::LinkLabel>(rt, *rateUs.object, "Links", {0.5f, 0.5f}, {0, 40},
                                                {520, 90});
    links.text = std::string("Tell us on the <link=\"") + dialogs::kStoreLink +
                 "\">store page</link>. We keep no data: see our <link=\"" + dialogs::kPrivacyLink +
                 "\">privacy note</link>.";
    const std::string store = rt.GetPlatform().StorePageAddress();
    auto& href = links.Owner().AddComponent<game::HrefManager>();
    href.hyperLinkDetails = {{dialogs::kStoreLink, store},
                             {dialogs::kPrivacyLink, "https://carfactory.example/privacy"}};
    engine::Button& rate =
        MakeButton(rt, *rateUs.object, "RateNow", "RATE NOW", {-130, -100},
                   Listener<>::WithArgument(&gm, &GameManager::RateUSYesClick, store));
    rate.onClick.Add(hide(rateUs));
    engine::FocusRole::Main(rate);
    engine::Button& later =
        MakeButton(rt, *rateUs.object, "Later", "LATER", {130, -100}, hide(rateUs));
    later.onClick.Add(call(&GameManager::RateUSNoButton));
    engine::FocusRole::Back(later);

    const Dialog complete =
        MakeDialog(rt, canvas, "LevelCompleteDialog", "LEVEL COMPLETE", "On to the next station.");
    // Each way out closes the dialog, so that the loading screen stands alone.
    engine::Button& nextLevel =
        MakeButton(rt, *complete.object, "Next", "NEXT", {0, -40}, hide(complete));
    nextLevel.onClick.Add(call(&GameManager::Next));
    engine::FocusRole::Main(nextLevel);
    MakeButton(rt, *complete.object, "Restart", "RESTART", {-130, -130}, hide(complete))
        .onClick.Add(call(&GameManager::Restart));
    engine::Button& home =
        MakeButton(rt, *complete.object, "Home", "HOME", {130, -130}, hide(complete));
    home.onClick.Add(call(&GameManager::HomeButton));
    engine::FocusRole::Back(home);

    // Over the pause dialog that opens it; the loading screen comes over everything.
    game::SettingsScreen& settings = BuildSettingsScreen(rt, canvas);
    settingsButton.onClick.Add({&settings, &game::SettingsScreen::Open});

    // Over every dialog, the pause dialog that opens it included.
    ControlsHelp& help = BuildControlsHelp(rt, canvas, managerObject);
    controlsEntry.onClick.Add({&help, &ControlsHelp::ShowForLevel});

    // The level stays dimly in view behind it while the next scene is built.
    auto& loadingGroup =
        AddControl<engine::PanelGroup>(rt, canvas, "Loading", {0.5f, 0.5f}, {0, 0}, {1280, 720});
    SceneObject& loading = loadingGroup.Owner();
    AddVeil(rt, loading, 0.92f).color = {0.07f, 0.09f, 0.12f, 0.92f};
    auto& loadingText =
        AddControl<engine::TextLabel>(rt, loading, "Title", {0.5f, 0.5f}, {0, 60}, {520, 56});
    loadingText.text = "LOADING";
    loadingText.fontSize = 40.0f;
    auto& progress =
        AddControl<engine::Slider>(rt, loading, "Progress", {0.5f, 0.5f}, {0, -20}, {600, 28});
    progress.interactable = false;
    loading.SetActive(false);

    gm.pauseDialog = paused.object;
    gm.gameOverDialog = gameOver.object;
    gm.levelCompleteDialog = complete.object;
    gm.rateUsDialog = rateUs.object;
    gm.loading = &loading;
    gm.revivePanel = revive.object;
    gm.nextButton = &nextLevel.Owner();
    gm.appreciationDialog = appreciation.object;
}

}  // namespace content

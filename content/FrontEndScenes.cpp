#include "content/FrontEndScenes.h"

#include <array>
#include <memory>
#include <string>

#include "content/AdCatalogue.h"
#include "content/GameplayScreen.h"
#include "content/Hall.h"
#include "content/Music.h"
#include "content/SceneContracts.h"
#include "content/SettingsScreen.h"
#include "engine/render/Camera.h"
#include "engine/ui/Controls.h"
#include "engine/ui/LinkLabel.h"
#include "engine/ui/ScreenFocus.h"
#include "game/flow/MainMenu.h"
#include "game/flow/SceneHelpers.h"
#include "game/flow/Splash.h"
#include "game/flow/UserConsentManager.h"
#include "game/persistence/DataManager.h"

namespace content {
namespace {

using engine::Listener;
using engine::SceneObject;
using engine::Vec2;

namespace fe = frontend_paths;

// The level tiles' station names, by level index.
constexpr std::array<const char*, fe::kLevelCount> kTileNames = {
    "Welding", "Doors", "Paint shop", "Glass", "Tyres", "Test bench", "Test drive"};

SceneObject& Canvas(engine::Runtime& rt) {
    // Behind the screens, the factory: a camera over the hall's floor looking along the line
    // and the stations' signs, a welding cell at work at the right.
    BuildHall(rt);
    BuildWeldingCell(rt, {23.0f, 0.0f, -4.5f}, 70.0f);
    SceneObject& view = rt.CreateObject("Camera");
    view.SetPosition({10.0f, 3.2f, -9.0f});
    view.LookAt({38.0f, 2.6f, 19.0f});
    view.AddComponent<engine::Camera>();
    SceneObject& canvas = rt.CreateObject("Canvas");
    canvas.AddComponent<engine::PanelGroup>().rect = {{0, 0}, {0, 0}, {1280, 720}};
    return canvas;
}

engine::TextLabel& Label(engine::Runtime& rt, SceneObject& parent, const char* name,
                         const std::string& text, Vec2 offset, float size, Vec2 box = {900, 60}) {
    auto& l = AddControl<engine::TextLabel>(rt, parent, name, {0.5f, 0.5f}, offset, box);
    l.text = text;
    l.fontSize = size;
    return l;
}

engine::Button& MakeButton(engine::Runtime& rt, SceneObject& parent, const char* name,
                           const char* label, Vec2 offset, const Listener<>& action,
                           Vec2 size = {260, 64}) {
    auto& b = AddControl<engine::Button>(rt, parent, name, {0.5f, 0.5f}, offset, size);
    b.label = label;
    b.onClick.Add(action);
    return b;
}

// With `veil` above 0, a veil of that alpha under the backdrop dims the whole window and takes
// the pointer from everything behind the panel.
SceneObject& Panel(engine::Runtime& rt, SceneObject& parent, const char* name, Vec2 size,
                   bool shown, Vec2 backdropOffset = {0, 0}, float veil = 0.0f) {
    auto& group =
        AddControl<engine::PanelGroup>(rt, parent, name, {0.5f, 0.5f}, {0, 0}, {1280, 720});
    if (veil > 0.0f) AddVeil(rt, group.Owner(), veil);
    // A screen-wide panel has no backdrop of its own: the hall shows behind its controls.
    if (size != Vec2(1280, 720)) {
        auto& back = AddControl<engine::Image>(rt, group.Owner(), "Backdrop", {0.5f, 0.5f},
                                               backdropOffset, size);
        back.color = {0.12f, 0.16f, 0.24f, 0.95f};
        back.panel = true;
    }
    group.Owner().SetActive(shown);
    return group.Owner();
}

PanelSwitch& Switch(SceneObject& holder, SceneObject& panel) {
    auto& s = holder.AddComponent<PanelSwitch>();
    s.panel = &panel;
    return s;
}

SceneObject& LoadingScreen(engine::Runtime& rt, SceneObject& canvas, const char* name) {
    SceneObject& screen = Panel(rt, canvas, name, {1280, 720}, true);
    AddVeil(rt, screen, 0.95f).color = {0.12f, 0.16f, 0.24f, 0.95f};
    screen.AddComponent<game::SceneLoading>();
    Label(rt, screen, "Title", "Loading...", {0, 40}, 40.0f);
    auto& progress =
        AddControl<engine::Slider>(rt, screen, "Progress", {0.5f, 0.5f}, {0, -40}, {600, 28});
    progress.interactable = false;
    screen.SetActive(false);
    return screen;
}

// The consent manager's objects: the terms panel with its answers and the privacy link, the
// privacy button that brings the panel back in later scenes, and the loading screen.
game::UserConsentManager& ConsentObjects(engine::Runtime& rt, SceneObject& canvas,
                                         SceneObject& background) {
    auto& consent = rt.CreateObject("UserConsentManager").AddComponent<game::UserConsentManager>();
    consent.Background = &background;

    // Bottom left: the medium rectangle takes the bottom-right corner while it shows. Made
    // before the terms panel, which lies over it.
    auto& privacy =
        AddControl<engine::Button>(rt, canvas, "PrivacyButton", {0, 0}, {110, 40}, {180, 48});
    privacy.label = "PRIVACY";
    privacy.Owner().SetActive(false);
    consent.PrivacyButton = &privacy.Owner();

    // Between the banner's strip at the top (below the screen's title) and the medium
    // rectangle's corner at the bottom right: both show on the consent screen once they load.
    // A question to answer: nothing behind it (the menu, PRIVACY) takes a press while it shows.
    SceneObject& terms = Panel(rt, canvas, "TermsPanel", {760, 324}, false, {0, 68}, 0.5f);
    Label(rt, terms, "Title", "Before you start", {0, 195}, 36.0f, {700, 50});
    Label(rt, terms, "Message",
          "We show ads from our own house network and keep your progress on this device.",
          {0, 135}, 22.0f, {700, 56});
    auto& links =
        AddControl<engine::LinkLabel>(rt, terms, "Links", {0.5f, 0.5f}, {0, 78}, {700, 44});
    links.text = std::string("Read our <link=\"") + fe::kPrivacyLink +
                 "\">privacy note</link>. Do you agree to personalised ads?";
    links.fontSize = 22.0f;
    links.Owner().AddComponent<game::HrefManager>().hyperLinkDetails = {
        {fe::kPrivacyLink, fe::kPrivacyAddress}};
    engine::FocusRole::Main(MakeButton(rt, terms, "YesButton", "YES", {-150, -40},
                                       {&consent, &game::UserConsentManager::OnClickYes}));
    MakeButton(rt, terms, "NoButton", "NO", {150, -40},
               {&consent, &game::UserConsentManager::OnClickNo});
    consent.TermsPanel = &terms;

    privacy.onClick.Add({&Switch(privacy.Owner(), terms), &PanelSwitch::Show});
    consent.LoadingScreen = &LoadingScreen(rt, canvas, "LoadingScreen");
    return consent;
}

std::shared_ptr<game::ObjectiveStringScriptable> MenuObjectives() {
    static const auto texts =
        std::make_shared<game::ObjectiveStringScriptable>(game::ObjectiveStringScriptable{{
            "Weld the chassis point by point, then dip it in the primer pool.",
            "Fit the doors and the bonnet with two robot arms and the chain hoist.",
            "Paint the body in the colour you pick.",
            "Fit the windscreen and the bumpers.",
            "Fit the four tyres.",
            "Run the fuel, air and exhaust test on the bench.",
            "Drive the finished car to the finish line.",
            "Mission mode: fit the wheels and doors with the right and left arm.",
        }});
    return texts;
}

}  // namespace

void PanelSwitch::Show() {
    panel->SetActive(true);
}

void PanelSwitch::Hide() {
    panel->SetActive(false);
}

void BuildConsentScene(engine::Runtime& rt) {
    // The save file's keeper and the ads manager live from here on for the whole run; a new
    // player starts with the first level open.
    rt.CreateObject("DataManager").AddComponent<game::DataManager>().playerData.unlockedLevels = 1;
    AddAdsManager(rt);
    SceneObject& canvas = Canvas(rt);
    SceneObject& background = Panel(rt, canvas, "Background", {1280, 720}, true);
    // Below the banner's strip (kBannerStrip), which shows across the top once it loads.
    Label(rt, background, "Title", "CAR FACTORY", {0, 360 - kBannerStrip - 45}, 56.0f,
          {900, 64});
    game::UserConsentManager& consent = ConsentObjects(rt, canvas, background);
    canvas.AddComponent<SceneContract>().Require<game::UserConsentManager>(consent.Owner());
}

void BuildSplashScene(engine::Runtime& rt) {
    SceneObject& canvas = Canvas(rt);
    Label(rt, canvas, "Title", "CAR FACTORY", {0, 60}, 72.0f);
    Label(rt, canvas, "Subtitle", "Build a car, station by station", {0, -10}, 28.0f);
    auto& progress =
        AddControl<engine::Slider>(rt, canvas, "Progress", {0.5f, 0.5f}, {0, -120}, {600, 28});
    progress.interactable = false;
    canvas.AddComponent<game::Splash>().levelName = fe::kMenuScene;
    canvas.AddComponent<SceneContract>().Require<game::Splash>(canvas);
}

void BuildMainMenuScene(engine::Runtime& rt) {
    // Kept from the first scene; these copies only serve a start in this scene.
    rt.CreateObject("DataManager").AddComponent<game::DataManager>().playerData.unlockedLevels = 1;
    AddAdsManager(rt);
    SceneObject& canvas = Canvas(rt);
    auto& menu = rt.CreateObject("MainMenu").AddComponent<game::MainMenu>();

    SceneObject& main = Panel(rt, canvas, "MainPanel", {1280, 720}, true);
    Label(rt, main, "Title", "CAR FACTORY", {0, 200}, 64.0f);
    engine::FocusRole::Main(MakeButton(rt, main, "PlayButton", "PLAY", {0, 0},
                                       {&menu, &game::MainMenu::PlayButton}, {300, 80}));
    // Below PLAY; the level panel, once open, covers it.
    auto& settingsButton =
        AddControl<engine::Button>(rt, main, "SettingsButton", {0.5f, 0.5f}, {0, -110}, {300, 64});
    settingsButton.label = "SETTINGS";

    SceneObject& levels = Panel(rt, canvas, "LevelPanel", {1100, 560}, false);
    Label(rt, levels, "Title", "Choose a station", {0, 230}, 36.0f);
    for (int n = 0; n < fe::kLevelCount; ++n) {
        const std::string name = "Level" + std::to_string(n);
        const float x = -450.0f + 150.0f * static_cast<float>(n);
        engine::Button& b =
            MakeButton(rt, levels, name.c_str(), "", {x, 110},
                       Listener<>::WithArgument(&menu, &game::MainMenu::Setlevel, n), {130, 110});
        b.label = std::to_string(n + 1);
        // Locked until the save file opens it; the first child is the lock icon.
        b.interactable = false;
        auto& lock =
            AddControl<engine::Image>(rt, b.Owner(), "Lock", {0.5f, 0.5f}, {0, -34}, {96, 28});
        lock.sprite = "LOCKED";
        // The station's name across the tile's top, above its number.
        auto& title = AddControl<engine::TextLabel>(rt, b.Owner(), "StationName", {0.5f, 0.5f},
                                                    {0, 38}, {126, 26});
        title.text = kTileNames[static_cast<std::size_t>(n)];
        title.fontSize = 15.0f;
        menu.levelButton.emplace_back(&b);
        // The first station, always open, is where a player without a pointer starts.
        if (n == 0) engine::FocusRole::Main(b);
    }
    MakeButton(rt, levels, "MissionButton", "MISSION", {-300, -40},
               Listener<>::WithArgument(&menu, &game::MainMenu::Setlevel, -1));
    auto& objective = Label(rt, levels, "ObjectiveText", "", {100, -40}, 22.0f, {560, 60});
    MakeButton(rt, levels, "SelectButton", "SELECT", {150, -180},
               {&menu, &game::MainMenu::LevelSelectionSelectbutton});
    engine::FocusRole::Back(MakeButton(rt, levels, "BackButton", "BACK", {-150, -180},
                                       {&Switch(levels, levels), &PanelSwitch::Hide}));

    menu.levelSlectionPanel = &levels;
    menu.levelSelectionPanel = &levels;
    menu.selectbutton = levels.FindChild("SelectButton");
    menu.levelobjectIveText = &objective;
    menu.levelObjectives = MenuObjectives();

    // The consent manager of a later scene: the privacy button, and the terms panel it opens.
    SceneObject& consentBackground = Panel(rt, canvas, "ConsentBackground", {1280, 720}, true);
    game::UserConsentManager& consent = ConsentObjects(rt, canvas, consentBackground);
    auto& contract = canvas.AddComponent<SceneContract>();
    contract.Require<game::MainMenu>(menu.Owner());
    contract.Require<game::UserConsentManager>(consent.Owner());

    // Shown in the first menu of a run whose save file could not be made; clear of the
    // privacy button and the medium rectangle's corner.
    engine::TextLabel& notice =
        Label(rt, canvas, "ProgressNotice",
              "Progress will not be kept: the game cannot save on this device.", {-200, -320},
              22.0f, {700, 40});
    notice.Owner().SetActive(false);
    menu.progressNotice = &notice.Owner();

    // Over the menu and the privacy button; under the exit dialog, which Escape opens anywhere.
    // To the left, so that the hall's line and the welding cell show beside the card, and the
    // medium rectangle's corner at the bottom right covers none of it; the menu's own panel
    // goes while it is open.
    game::SettingsScreen& settings = BuildSettingsScreen(rt, canvas, {-300, 0});
    settings.hides = &main;
    settingsButton.onClick.Add({&settings, &game::SettingsScreen::Open});
    AddBackgroundMusic(rt, MenuMusic());

    // Over the menu, the privacy button and the settings, which it takes the pointer from while
    // the station loads.
    menu.loading = &LoadingScreen(rt, canvas, "Loading");

    // Made last, so that it draws over everything else on the canvas, the privacy button
    // included; a dimmed veil over the whole screen takes the pointer from what lies around it.
    auto& exitGroup =
        AddControl<engine::PanelGroup>(rt, canvas, "ExitDialog", {0.5f, 0.5f}, {0, 0}, {1280, 720});
    SceneObject& exit = exitGroup.Owner();
    AddVeil(rt, exit, 0.6f);
    auto& exitCard =
        AddControl<engine::Image>(rt, exit, "Backdrop", {0.5f, 0.5f}, {0, 0}, {620, 320});
    exitCard.color = {0.12f, 0.16f, 0.24f, 0.95f};
    exitCard.panel = true;
    Label(rt, exit, "Title", "Leave the factory?", {0, 80}, 36.0f);
    MakeButton(rt, exit, "YesButton", "YES", {-150, -60},
               {&menu, &game::MainMenu::ExitDialogYesButton});
    // Staying is the safe answer to a stray key.
    engine::FocusRole::Main(MakeButton(rt, exit, "NoButton", "NO", {150, -60},
                                       {&Switch(exit, exit), &PanelSwitch::Hide}))
        .back = true;
    exit.SetActive(false);
    menu.exitDialog = &exit;
}

}  // namespace content

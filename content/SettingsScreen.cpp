/*
 * Builds the settings panel in code and wires its controls to a game::SettingsScreen component,
 * whose methods they call. BuildSettingsScreen lays a veil, a title and a card on a centred group,
 * fills two pages that share the same area, and hands the component pointers to the buttons,
 * slider and pages as it goes. KeyActions is the table of key bindings: the Keys page takes its
 * buttons from it, and BoundKey looks up a row's key in the stored settings. A row's position is
 * also the number its button passes to Rebind, so the table's order matters.
 */
#include "content/SettingsScreen.h"

#include "content/GameplayScreen.h"
#include "engine/input/KeyCodes.h"
#include "engine/ui/Controls.h"
#include "engine/ui/ScreenFocus.h"
#include "game/persistence/PlayerSettings.h"

namespace content {
namespace {

using engine::Listener;
using engine::SceneObject;
using engine::Vec2;
using game::SettingsScreen;
using Kind = KeyAction::Kind;
namespace keys = engine::keys;

// The card stands a little below the middle, under the game's title, with the screen that
// opened it showing round it.
constexpr Vec2 kCard{620, 500};
// At 500 high the card spans y from -280 to 220. BACK, 46 high at -242, ends at -265, and the
// title, 48 high at 190, reaches 214. Their offsets count from the group's middle, not from the
// card, so moving the card means moving them too.
constexpr float kCardY = -30.0f;
// Rows of the first page: the name at the left, its control at the right.
constexpr float kNameX = -170.0f;
// A toggle 200 wide covers x from 30 to 230 here, clear of the 260 wide name, which ends at -170 +
// 130 = -40.
constexpr float kControlX = 130.0f;

engine::TextLabel& Label(engine::Runtime& rt, SceneObject& parent, const char* name,
                         const char* text, Vec2 offset, float size, Vec2 box = {260, 40}) {
    auto& l = AddControl<engine::TextLabel>(rt, parent, name, {0.5f, 0.5f}, offset, box);
    l.text = text;
    l.fontSize = size;
    return l;
}

// `name` is the object's name and so part of the path scripts look it up by; `label` is the text
// the player sees.
engine::Button& MakeButton(engine::Runtime& rt, SceneObject& parent, const char* name,
                           const char* label, Vec2 offset, Vec2 size, const Listener<>& action) {
    auto& b = AddControl<engine::Button>(rt, parent, name, {0.5f, 0.5f}, offset, size);
    b.label = label;
    b.onClick.Add(action);
    return b;
}

// A page: a panel group over the whole card that takes no pointer of its own.
SceneObject& Page(engine::Runtime& rt, SceneObject& screen, const char* name) {
    // Page and screen have the same size and centre, so offsets on a page count from the same
    // point as those of the title and the tabs.
    return AddControl<engine::PanelGroup>(rt, screen, name, {0.5f, 0.5f}, {0, 0}, {1280, 720})
        .Owner();
}

// Needs a capital letter, and key codes that run on from kA without gaps: 'D' gives kA + 3.
constexpr int Letter(char c) {
    return keys::kA + (c - 'A');
}

}  // namespace

std::string settings::Path(const char* screen, const char* child) {
    return std::string(screen) + "/" + child;
}

// Built on the first call and kept for the rest of the run, so references into it stay valid. Two
// buttons come first, then eight axes with a Negative and a Positive row apiece: 2 + 16 = 18. A
// row put in the middle shifts the Rebind number of those after it.
const std::array<KeyAction, 18>& KeyActions() {
    static const std::array<KeyAction, 18> actions = {{
        {"KeyWeld", "WELD", Kind::Button, "Fire1", keys::kSpace},
        {"KeyPaint", "PAINT", Kind::Button, "Fire2", Letter('P')},
        {"KeyArmBaseLeft", "ARM BASE LEFT", Kind::Negative, axes::kArmBase, Letter('A')},
        {"KeyArmBaseRight", "ARM BASE RIGHT", Kind::Positive, axes::kArmBase, Letter('D')},
        {"KeyFirstArmUp", "FIRST ARM UP", Kind::Positive, axes::kFirstArm, Letter('W')},
        {"KeyFirstArmDown", "FIRST ARM DOWN", Kind::Negative, axes::kFirstArm, Letter('S')},
        {"KeyThirdArmLeft", "THIRD ARM LEFT", Kind::Negative, axes::kThirdArm, keys::kLeft},
        {"KeyThirdArmRight", "THIRD ARM RIGHT", Kind::Positive, axes::kThirdArm, keys::kRight},
        {"KeySecondArmUp", "SECOND ARM UP", Kind::Positive, axes::kSecondArm, keys::kUp},
        {"KeySecondArmDown", "SECOND ARM DOWN", Kind::Negative, axes::kSecondArm, keys::kDown},
        {"KeyLifterTurnLeft", "LIFTER TURN LEFT", Kind::Negative, axes::kLifterTurn, Letter('J')},
        {"KeyLifterTurnRight", "LIFTER TURN RIGHT", Kind::Positive, axes::kLifterTurn, Letter('L')},
        {"KeyLifterHoistUp", "LIFTER HOIST UP", Kind::Positive, axes::kLifterHoist, Letter('I')},
        {"KeyLifterHoistDown", "LIFTER HOIST DOWN", Kind::Negative, axes::kLifterHoist,
         Letter('K')},
        {"KeyLifterTravelLeft", "LIFTER TRAVEL LEFT", Kind::Negative, axes::kLifterTravelX,
         Letter('F')},
        {"KeyLifterTravelRight", "LIFTER TRAVEL RIGHT", Kind::Positive, axes::kLifterTravelX,
         Letter('H')},
        {"KeyLifterTravelForward", "LIFTER TRAVEL FORWARD", Kind::Positive, axes::kLifterTravelZ,
         Letter('T')},
        {"KeyLifterTravelBack", "LIFTER TRAVEL BACK", Kind::Negative, axes::kLifterTravelZ,
         Letter('G')},
    }};
    return actions;
}

int BoundKey(engine::StoredSettings& settings, const KeyAction& action) {
    return game::PlayerSettings::Key(settings, action.setting, action.defaultKey);
}

// Controls are created from back to front: veil, title, shade, card, then what stands on the card.
// `at` moves the group, and everything below goes with it.
SettingsScreen& BuildSettingsScreen(engine::Runtime& rt, SceneObject& canvas, Vec2 at) {
    auto& group =
        AddControl<engine::PanelGroup>(rt, canvas, "Settings", {0.5f, 0.5f}, at, {1280, 720});
    SceneObject& o = group.Owner();
    auto& screen = o.AddComponent<SettingsScreen>();
    // The Listener is given the component's own address, so it does not depend on this lambda,
    // which ends with the function.
    auto call = [&screen](void (SettingsScreen::*method)()) { return Listener<>(&screen, method); };

    // The veil takes the pointer from everything around the card, wherever the card stands, and
    // dims it a little: the hall behind still reads.
    AddVeil(rt, o, 0.3f).color = {0.0f, 0.0f, 0.0f, 0.3f};
    // The game's title over the card.
    Label(rt, o, "GameTitle", "CAR FACTORY", {0, 300}, 52.0f, {700, 64});
    // The card in two layers: the screen that opened it hardly shows through.
    AddControl<engine::Image>(rt, o, "Shade", {0.5f, 0.5f}, {0, kCardY}, kCard).color = {0, 0, 0,
                                                                                        1};
    auto& card = AddControl<engine::Image>(rt, o, "Card", {0.5f, 0.5f}, {0, kCardY}, kCard);
    card.color = {0.12f, 0.16f, 0.24f, 1.0f};
    card.panel = true;
    Label(rt, o, "Title", "SETTINGS", {0, 190}, 34.0f, {520, 48});
    screen.generalTab = &MakeButton(rt, o, "GeneralTab", "SOUND & SCREEN", {-115, 140}, {220, 44},
                                    call(&SettingsScreen::ShowGeneral));
    screen.keysTab = &MakeButton(rt, o, "KeysTab", "KEYS", {115, 140}, {220, 44},
                                 call(&SettingsScreen::ShowKeys));
    screen.backButton =
        &MakeButton(rt, o, "Back", "BACK", {0, -242}, {240, 46}, call(&SettingsScreen::Close));
    engine::FocusRole::Back(*screen.backButton);

    SceneObject& general = Page(rt, o, "General");
    const Vec2 toggle{200, 48};
    Label(rt, general, "MusicName", "MUSIC", {kNameX, 80}, 24.0f);
    screen.musicButton = &MakeButton(rt, general, "Music", "ON", {kControlX, 80}, toggle,
                                     call(&SettingsScreen::ToggleMusic));
    engine::FocusRole::Main(*screen.musicButton);
    Label(rt, general, "EffectsName", "EFFECTS", {kNameX, 25}, 24.0f);
    screen.effectsButton = &MakeButton(rt, general, "Effects", "ON", {kControlX, 25}, toggle,
                                       call(&SettingsScreen::ToggleEffects));
    Label(rt, general, "VolumeName", "VOLUME", {kNameX, -30}, 24.0f);
    auto& volume =
        AddControl<engine::Slider>(rt, general, "Volume", {0.5f, 0.5f}, {100, -30}, {220, 32});
    volume.SetMax(100.0f);
    volume.wholeNumbers = true;
    // Added after the range is set, so nothing SetMax does to the value can reach SetVolume during
    // the build.
    volume.onValueChanged.Add(Listener<float>(&screen, &SettingsScreen::SetVolume));
    screen.volumeSlider = &volume;
    // Starts empty. Its box runs from 225 to 305, between the slider's end at 210 and the card's
    // edge at 310.
    screen.volumeText = &Label(rt, general, "VolumeValue", "", {265, -30}, 22.0f, {80, 40});
    Label(rt, general, "QualityName", "QUALITY", {kNameX, -85}, 24.0f);
    const char* qualities[] = {"QualityLow", "QualityHigh", "QualityAuto"};
    const char* qualityLabels[] = {"LOW", "HIGH", "AUTO"};
    for (int q = 0; q < 3; ++q) {
        // The index is both the button's place in qualityButtons and the number SetQuality
        // receives: 0 LOW, 1 HIGH, 2 AUTO. The buttons stand at x = 30, 130 and 230.
        screen.qualityButtons.emplace_back(
            &MakeButton(rt, general, qualities[q], qualityLabels[q],
                        {30.0f + 100.0f * static_cast<float>(q), -85}, {90, 44},
                        Listener<>::WithArgument(&screen, &SettingsScreen::SetQuality, q)));
    }
    Label(rt, general, "FullScreenName", "FULL SCREEN", {kNameX, -140}, 24.0f);
    screen.fullScreenButton = &MakeButton(rt, general, "FullScreen", "OFF", {kControlX, -140},
                                          toggle, call(&SettingsScreen::ToggleFullScreen));

    SceneObject& keysPage = Page(rt, o, "Keys");
    const std::array<KeyAction, 18>& actions = KeyActions();
    for (std::size_t i = 0; i < actions.size(); ++i) {
        const KeyAction& a = actions[i];
        // Two columns of nine: WELD, PAINT and the arm's keys, then the lifter's.
        const float x = i < 9 ? -150.0f : 150.0f;
        // Row 8 gets 90 - 240 = -150, the foot of the left column, and row 9 starts the right
        // column at 90 again. Buttons 27 high at steps of 30 leave a gap of 3.
        const float y = 90.0f - 30.0f * static_cast<float>(i % 9);
        engine::Button& b = MakeButton(
            rt, keysPage, a.setting, a.label, {x, y}, {290, 27},
            Listener<>::WithArgument(&screen, &SettingsScreen::Rebind, static_cast<int>(i)));
        // Pushed in table order, so keyBindings[i] is the binding whose button calls Rebind with
        // i.
        screen.keyBindings.push_back({a.setting, a.label, a.defaultKey, &b});
    }
    Label(rt, keysPage, "Hint",
          "Pick a binding, then press its new key (Escape keeps the old one). The arm keys also "
          "drive the car: left and right steer, up accelerates, down brakes.",
          {0, -196}, 15.0f, {580, 40});

    screen.generalPage = &general;
    screen.keysPage = &keysPage;
    // The pages lie over each other, so one has to be off: General is the one left on.
    keysPage.SetActive(false);
    o.SetActive(false);
    return screen;
}

}  // namespace content
